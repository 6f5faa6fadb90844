// The --format vocabulary: a word names the display format a column carries,
// as the descriptor fields the engine reads (format name, format-type word,
// decimals word, special-format word).
//
// The format name is what tells the engine that a column holds dates ("DATE",
// days from 1960-01-01), times ("TIME", seconds) or datetimes ("DATETIME",
// seconds from 1960-01-01 00:00:00), which it turns into worksheet serials.
// The other three words make the worksheet's format byte: for format type 7
// it is the low byte of special - 16 (Lotus' special formats: 0x72 D1
// DD-MMM-YY, 0x73 D2 DD-MMM, 0x74 D3 MMM-YY, 0x77 D6 HH:MM:SS AM/PM, 0x78 D7
// HH:MM, 0x79 D4 MM/DD/YY, 0x7A D5 DD/MM/YY, 0x71 general), else 0x80 | type
// << 4 | decimals (0 fixed, 1 scientific, 2 currency, 3 percent, 4 comma).
// Gnumeric shows all the date and time bytes above as dates or times; the
// international time formats (0x7B, 0x7C) it shows as plain numbers, so they
// are not offered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/data_set/column_type.h"
#include "core/formats/number_style.h"

namespace wk3export {

struct DisplayFormat {
    std::string name;  // format name: "DATE", "TIME", "DATETIME" or empty
    std::int16_t format_type = 0;
    std::uint16_t decimals = 0;
    std::uint16_t special = 0;
    // What the column's numbers are: a calendar type, or numeric.
    ColumnType values = ColumnType::numeric;
};

// The format of a --format word (case-insensitive), or none for an unknown word.
std::optional<DisplayFormat> lookup_format(std::string_view word);

// The format a column of this type gets without --format.
DisplayFormat default_format(ColumnType type);

// The format that shows numbers the way the column wrote them: general for
// plain numbers, comma, percent or currency with the most decimals written.
DisplayFormat written_format(NumberStyle style, int decimals);

// The --format word of a format: the first word that names it ("date",
// "general", "comma.2").
std::string format_word(const DisplayFormat& format);

// The vocabulary, one line per word, for --help.
std::string format_vocabulary();

}  // namespace wk3export
