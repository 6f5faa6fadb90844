// The display format byte of each worksheet column, from the format records:
// the defaults record's byte, and the column-format record's run-length
// entries [F, 0, 0, flags] (flags 0x80: one byte follows counting further
// columns of the same F).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/reading/wk3_reader.h"
#include "wk3/format_bytes.h"

namespace wk3dump {

// The worksheet's "general" format, for columns no record describes.
constexpr std::uint8_t general_format = wk3::format_byte::general;

struct ColumnFormats {
    std::array<std::uint8_t, 256> byte;  // by column byte
};

// The last records of each form win. Throws FormatError for an entry cut short.
ColumnFormats column_formats(const std::vector<Record>& records);

}  // namespace wk3dump
