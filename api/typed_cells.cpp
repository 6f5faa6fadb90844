#include "api/typed_cells.h"

#include <map>
#include <memory>
#include <utility>

#include "api/writer.h"
#include "core/encoding/label_decoding.h"
#include "core/reading/column_formats.h"
#include "core/reading/serial_text.h"
#include "include/kvlwk3/write.h"

namespace kvlwk3api {

namespace {

TypedCell number_cell(const wk3dump::Cell& cell, std::uint8_t format_byte) {
    TypedCell typed;
    typed.row = cell.row;
    typed.column = cell.column;
    typed.value = typed.serial = cell.number;
    const auto moment = wk3dump::serial_moment(cell.number, format_byte);
    // Outside the calendar, and on the 1900-02-29 that never was, a plain number.
    if (!moment) return typed;
    if (moment->kind == wk3dump::FormatKind::time) {
        typed.kind = CellKind::time;
        typed.value = static_cast<double>(moment->ms_of_day) / 1000;
        return typed;
    }
    if (!moment->days_since_1970) return typed;
    const auto days = static_cast<double>(*moment->days_since_1970);
    if (moment->ms_of_day == 0) {
        typed.kind = CellKind::date;
        typed.value = days;
    } else {
        typed.kind = CellKind::datetime;
        typed.value = days * 86400 + static_cast<double>(moment->ms_of_day) / 1000;
    }
    return typed;
}

}  // namespace

std::vector<wk3dump::Record> records_of(const std::string& path) {
    try {
        return wk3dump::read_file(path);
    } catch (const wk3dump::FormatError& e) {
        throw Refusal(KVLWK3_NOT_READABLE, path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_NOT_READABLE, e.what());
    }
}

std::unique_ptr<wk3dump::LabelDecoder> label_decoder_for(const std::string& code_page) {
    try {
        return wk3dump::make_label_decoder(code_page.empty() ? wk3dump::default_label_encoding
                                                             : code_page);
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_BAD_ARGUMENT, e.what());
    }
}

std::vector<TypedCell> typed_cells(const std::string& path, const std::string& code_page) {
    const std::unique_ptr<wk3dump::LabelDecoder> labels = label_decoder_for(code_page);
    const std::vector<wk3dump::Record> records = records_of(path);
    std::map<std::pair<unsigned, unsigned>, TypedCell> grid;
    try {
        const wk3dump::ColumnFormats formats = wk3dump::column_formats(records);
        for (const wk3dump::Cell& cell : wk3dump::cells(records)) {
            TypedCell typed;
            switch (cell.kind) {
                case wk3dump::Cell::Kind::number:
                    typed = number_cell(cell, formats.byte[cell.column]);
                    break;
                case wk3dump::Cell::Kind::label:
                    typed.kind = CellKind::label;
                    typed.text = labels->decode(cell.text);
                    break;
                case wk3dump::Cell::Kind::na: typed.kind = CellKind::na; break;
            }
            typed.row = cell.row;
            typed.column = cell.column;
            grid[{cell.row, cell.column}] = std::move(typed);
        }
    } catch (const wk3dump::FormatError& e) {
        throw Refusal(KVLWK3_NOT_READABLE, path + ": " + e.what());
    }
    std::vector<TypedCell> cells;
    cells.reserve(grid.size());
    for (auto& [place, cell] : grid) cells.push_back(std::move(cell));
    return cells;
}

}  // namespace kvlwk3api
