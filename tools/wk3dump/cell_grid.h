// The cell grid of a worksheet as CSV: one line per row from row 0 to the last
// row that holds a cell, one field per column from 0 to the last column.
#pragma once

#include <string>
#include <vector>

#include "tools/wk3dump/wk3_reader.h"

namespace wk3dump {

// Empty cells are empty fields, NA is #N/A, labels lose their prefix byte.
// A later cell at the same address replaces an earlier one. No cells: "".
std::string cell_grid_csv(const std::vector<Cell>& cells);

// One field with RFC 4180 quoting: quoted when it holds a comma, a double
// quote, CR or LF, with its double quotes doubled.
std::string csv_field(const std::string& text);

}  // namespace wk3dump
