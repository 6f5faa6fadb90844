// The WK3 records the engine writes: their types, the names wk3dump lists them
// by, and the offsets of the body fields the writer and the reader both use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wk3::record {

constexpr std::uint16_t bof = 0;
constexpr std::uint16_t eof = 1;
constexpr std::uint16_t settings3 = 3;
constexpr std::uint16_t settings4 = 4;
constexpr std::uint16_t default_width = 6;
constexpr std::uint16_t column_widths = 7;
constexpr std::uint16_t format = 19;  // defaults, column formats or row, by body byte 1
constexpr std::uint16_t label = 22;
constexpr std::uint16_t number = 23;
constexpr std::uint16_t formula = 25;
constexpr std::uint16_t column = 31;

// Body byte 1 of a format record.
constexpr std::uint8_t format_columns = 0;
constexpr std::uint8_t format_defaults = 1;
constexpr std::uint8_t format_row = 2;

// The name of a type above, or null for any other.
constexpr const char* type_name(std::uint16_t type) {
    switch (type) {
        case bof: return "BOF";
        case eof: return "EOF";
        case settings3: return "SETTINGS3";
        case settings4: return "SETTINGS4";
        case default_width: return "DEFAULT_WIDTH";
        case column_widths: return "COLUMN_WIDTHS";
        case format: return "FORMAT";
        case label: return "LABEL";
        case number: return "NUMBER";
        case formula: return "FORMULA";
        case column: return "COLUMN";
        default: return nullptr;
    }
}

}  // namespace wk3::record

// Body field offsets, per record; `size` is a fixed body length.
namespace wk3::fields {

// Every cell record (label, number, formula) begins with its address.
namespace cell {
constexpr std::size_t row = 0;     // u16
constexpr std::size_t sheet = 2;   // u8, always 0
constexpr std::size_t column = 3;  // u8
}  // namespace cell

namespace number {
constexpr std::size_t value = 4;  // 10-byte extended real
constexpr std::size_t size = 14;
}  // namespace number

// The missing-value cell: NA as its cached value and the formula @NA.
namespace formula {
constexpr std::size_t value = 4;  // 10-byte extended real
constexpr std::size_t code = 14;  // the formula's bytes, to the end of the body
constexpr std::size_t na_size = 16;
}  // namespace formula

namespace label {
constexpr std::size_t prefix = 4;  // alignment character
constexpr std::size_t text = 5;    // the text, then a NUL
constexpr std::size_t fixed = 6;   // the body less the text
}  // namespace label

namespace bof {
constexpr std::size_t version = 0;  // 4 bytes
constexpr std::size_t last_row = 8;
constexpr std::size_t last_column = 11;
constexpr std::size_t byte16 = 16;
constexpr std::size_t byte17 = 17;
constexpr std::size_t size = 26;
}  // namespace bof

// Records 3 and 4 have fixed bodies, the same in every file: the bytes files
// of this kind carry. What each byte means is documented nowhere we know of.
// Readers of the format take record 3 for the calculation settings and record
// 4 for the window settings (its 25 and 80 read like a screen's rows and
// columns); BOF bytes 16 and 17 are as little known.
namespace settings3 {
constexpr std::size_t size = 6;
}  // namespace settings3
namespace settings4 {
constexpr std::size_t size = 28;
}  // namespace settings4

namespace column {
constexpr std::size_t column = 1;
constexpr std::size_t byte2 = 2;
constexpr std::size_t last_row = 6;  // as in the BOF
constexpr std::size_t size = 8;
}  // namespace column

namespace default_width {
constexpr std::size_t width = 4;
constexpr std::size_t size = 5;
}  // namespace default_width

namespace column_widths {
constexpr std::size_t pairs = 4;  // (column, width) byte pairs to the end of the body
}  // namespace column_widths

namespace format {
constexpr std::size_t form = 1;     // format_columns, format_defaults or format_row
constexpr std::size_t entries = 4;  // format_columns: the run-length list of entries
// format_defaults
constexpr std::size_t default_format = 4;
constexpr std::size_t default_prefix = 8;
constexpr std::size_t defaults_size = 12;
// format_row
constexpr std::size_t row = 2;
constexpr std::size_t row_before = 6;  // the row less one
constexpr std::size_t row_size = 8;
}  // namespace format

}  // namespace wk3::fields
