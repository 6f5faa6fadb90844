#include "core/reading/cell_grid.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/reading/number_text.h"
#include "core/reading/record_listing.h"
#include "core/reading/serial_text.h"

namespace wk3dump {

namespace {

std::string number_text(const Cell& cell, const CellShow& show) {
    if (show.formats)
        if (auto text = serial_text(cell.number, show.formats->byte[cell.column])) return *text;
    return shortest_round_trip(cell.number);
}

std::string cell_text(const Cell& cell, const CellShow& show) {
    switch (cell.kind) {
        case Cell::Kind::number: return number_text(cell, show);
        case Cell::Kind::label: return show.labels ? show.labels->decode(cell.text) : cell.text;
        case Cell::Kind::na: return "#N/A";
    }
    return {};
}

}  // namespace

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string cell_grid_csv(const std::vector<Cell>& cells, const CellShow& show) {
    if (cells.empty()) return {};
    std::map<std::pair<unsigned, unsigned>, std::string> grid;
    unsigned last_row = 0;
    unsigned last_column = 0;
    for (const Cell& cell : cells) {
        grid[{cell.row, cell.column}] = cell_text(cell, show);
        last_row = std::max<unsigned>(last_row, cell.row);
        last_column = std::max<unsigned>(last_column, cell.column);
    }
    std::string csv;
    for (unsigned row = 0; row <= last_row; ++row) {
        for (unsigned column = 0; column <= last_column; ++column) {
            if (column > 0) csv += ',';
            const auto found = grid.find({row, column});
            if (found != grid.end()) csv += csv_field(found->second);
        }
        csv += '\n';
    }
    return csv;
}

std::string shown_cell_grid(const std::vector<Record>& records, const LabelDecoder& labels,
                            bool raw) {
    // The grid reads only some records; the rest must decode as the listing decodes them.
    for (const auto& record : records) (void)record_line(record);
    const ColumnFormats formats = column_formats(records);
    CellShow show;
    show.labels = &labels;
    if (!raw) show.formats = &formats;
    return cell_grid_csv(cells(records), show);
}

}  // namespace wk3dump
