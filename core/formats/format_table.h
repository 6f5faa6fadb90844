// Every display format the tools know, once: the word that names it, the
// format name the engine reads from the descriptor, the worksheet's format
// byte it becomes, what kind of values it holds, and what a reader shows.
// The --format vocabulary, the summary's calendar columns and wk3dump's
// reading of a format byte all come from here; the bytes are the engine's
// (wk3/format_bytes.h).
//
// Gnumeric shows all the date and time bytes below as dates or times but
// the two of the day's 24 hours (D8, D9), which it shows as plain numbers:
// those are read, not offered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/data_set/column_type.h"

namespace wk3export {

// A special format (format type 7).
struct SpecialFormat {
    const char* word;  // the --format word; null for a format only read
    const char* name;  // the engine's format name: "DATE", "TIME", "DATETIME" or ""
    std::uint8_t format_byte;
    ColumnType values;  // numeric, date, time or datetime
    const char* shows;
};

// A number format: its byte 0x80 | type << 4 | decimals.
struct NumberFormat {
    const char* word;
    std::int16_t format_type;
    const char* shows;
};

std::span<const SpecialFormat> special_formats();
std::span<const NumberFormat> number_formats();

constexpr std::int16_t fixed_format_type = 0;

// The most decimals a number format holds.
constexpr unsigned max_format_decimals = 15;

// The values a column of this format byte holds, as a reader takes them: the
// first special format with the byte tells (a datetime's byte is a date's),
// any other byte holds plain numbers.
ColumnType values_of_format_byte(std::uint8_t format_byte);

// The values the engine takes a descriptor's format name for
// (wk3/format_names.h): cut to the descriptor's width, trailing blanks
// aside, case counting. Numeric for any name it does not list.
ColumnType values_of_format_name(std::string_view name);

}  // namespace wk3export
