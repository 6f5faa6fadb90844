// The worksheet's own names of its columns: A to Z, then AA to AZ, BA, ...
// up to IV for the 256th.
#pragma once

#include <cstddef>
#include <string>

namespace wk3export {

// The letters of the column with 0-based index (0 is A, 26 is AA, 255 is IV).
std::string column_letters(std::size_t index);

}  // namespace wk3export
