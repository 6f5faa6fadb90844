#include <cmath>
#include <cstring>
#include <string>

#include "core/reading/body_fields.h"
#include "core/reading/wk3_reader.h"
#include "wk3/extended_real.h"
#include "wk3/record_types.h"

namespace wk3dump {

namespace {

namespace fields = wk3::fields;

// A formula cell's cached value sits where a number's does.
static_assert(fields::formula::value == fields::number::value);

Cell addressed(const BodyFields& body) {
    Cell cell;
    cell.row = body.u16(fields::cell::row);
    cell.column = body.u8(fields::cell::column);
    return cell;
}

Cell number_cell(const BodyFields& body) {
    Cell cell = addressed(body);
    cell.kind = Cell::Kind::number;
    cell.number = extended_to_double(body.bytes(fields::number::value, wk3::extended_real_size));
    return cell;
}

Cell label_cell(const BodyFields& body) {
    Cell cell = addressed(body);
    cell.kind = Cell::Kind::label;
    cell.prefix = static_cast<char>(body.u8(fields::label::prefix));
    const auto* text = reinterpret_cast<const char*>(body.bytes(fields::label::text, 0));
    const std::size_t room = body.size() - fields::label::text;
    const void* end = std::memchr(text, 0, room);
    cell.text.assign(text, end ? static_cast<const char*>(end) - text : room);
    return cell;
}

// A formula cell shows its cached value; the NA value reads as not a number.
Cell formula_cell(const BodyFields& body) {
    Cell cell = number_cell(body);
    if (std::isnan(cell.number)) cell.kind = Cell::Kind::na;
    return cell;
}

}  // namespace

std::vector<Cell> cells(const std::vector<Record>& records) {
    std::vector<Cell> found;
    int first_sheet = -1;
    for (const Record& record : records) {
        const BodyFields body(record);
        const bool cell = record.type == wk3::record::number || record.type == wk3::record::label ||
                          record.type == wk3::record::formula;
        if (cell) {
            const int sheet = body.u8(fields::cell::sheet);
            if (first_sheet < 0) first_sheet = sheet;
            if (sheet != first_sheet)
                throw FormatError(record.offset, "a cell on sheet " + std::to_string(sheet) +
                                                     " after cells on sheet " +
                                                     std::to_string(first_sheet) +
                                                     ": --cells shows the grid of one sheet");
        }
        switch (record.type) {
            case wk3::record::number: found.push_back(number_cell(body)); break;
            case wk3::record::label: found.push_back(label_cell(body)); break;
            case wk3::record::formula: found.push_back(formula_cell(body)); break;
            default: break;
        }
    }
    return found;
}

}  // namespace wk3dump
