// What one worksheet holds, as the engine writes it, in the terms of a data set.
#pragma once

#include <cstddef>

#include "wk3/limits.h"

namespace wk3export {

constexpr std::size_t max_columns = wk3::limits::columns;
constexpr std::size_t max_rows = wk3::limits::rows;  // a header row among them
constexpr std::size_t max_name_bytes = wk3::limits::name_bytes;
constexpr std::size_t max_label_bytes = wk3::limits::label_bytes;

// The data rows one worksheet holds.
constexpr std::size_t sheet_rows(bool names_row) { return names_row ? max_rows - 1 : max_rows; }

}  // namespace wk3export
