// The cell grid of a worksheet as CSV: one line per row from row 0 to the last
// row that holds a cell, one field per column from 0 to the last column.
#pragma once

#include <string>
#include <vector>

#include "core/encoding/label_decoding.h"
#include "core/reading/column_formats.h"
#include "core/reading/wk3_reader.h"

namespace wk3dump {

// How cells become text. By default the values as stored: label bytes as
// they are, numbers as the shortest text that reads back.
struct CellShow {
    const LabelDecoder* labels = nullptr;    // decodes label bytes, when given
    const ColumnFormats* formats = nullptr;  // dates and times as ISO text, when given
};

// Empty cells are empty fields, NA is #N/A, labels lose their prefix byte.
// A later cell at the same address replaces an earlier one. No cells: "".
std::string cell_grid_csv(const std::vector<Cell>& cells, const CellShow& show = {});

// The grid of a file's records as --cells shows it: labels decoded, and
// dates and times as ISO text unless raw.
std::string shown_cell_grid(const std::vector<Record>& records, const LabelDecoder& labels,
                            bool raw);

// One field with RFC 4180 quoting: quoted when it holds a comma, a double
// quote, CR or LF, with its double quotes doubled.
std::string csv_field(const std::string& text);

}  // namespace wk3dump
