// WK3 record types the engine writes.
#pragma once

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

}  // namespace wk3::record
