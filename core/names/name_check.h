// What keeps a column name from a worksheet beside the names before it.
#pragma once

#include <string>
#include <vector>

namespace wk3export {

// The problem with `name` (in the labels' code page) said as advice, or ""
// when it may stand; `keys` holds those of the names before it and gains its own.
std::string column_name_problem(const std::string& name, std::vector<std::string>& keys);

// What two names compare as: alike but for case and trailing blanks, they
// are the same name.
std::string column_name_key(std::string name);

}  // namespace wk3export
