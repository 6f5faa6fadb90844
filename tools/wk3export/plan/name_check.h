// What keeps a column name from a worksheet beside the names before it.
#pragma once

#include <string>
#include <vector>

namespace wk3export {

// The problem with `name` (in the labels' code page) said as advice, or ""
// when it may stand; `keys` holds those of the names before it and gains its own.
std::string column_name_problem(const std::string& name, std::vector<std::string>& keys);

}  // namespace wk3export
