// The worksheet's format byte of a column, from the descriptor's format-type,
// decimals and special-format words: format type 7 is a special format, its
// byte the special word less 16; any other type gives 0x80 | type << 4 |
// decimals (0 fixed, 1 scientific, 2 currency, 3 percent, 4 comma).
#pragma once

#include <cstdint>

namespace wk3 {

namespace format_byte {

constexpr std::int16_t special_type = 7;
constexpr std::uint16_t special_bias = 16;

// The special formats' bytes, by the worksheet's own designations.
constexpr std::uint8_t general = 0x71;
constexpr std::uint8_t d1 = 0x72;  // DD-MMM-YY
constexpr std::uint8_t d2 = 0x73;  // DD-MMM
constexpr std::uint8_t d3 = 0x74;  // MMM-YY
constexpr std::uint8_t d6 = 0x77;  // HH:MM:SS AM/PM
constexpr std::uint8_t d7 = 0x78;  // HH:MM
constexpr std::uint8_t d4 = 0x79;  // MM/DD/YY
constexpr std::uint8_t d5 = 0x7A;  // DD/MM/YY
constexpr std::uint8_t d8 = 0x7B;  // HH:MM:SS, the day's 24 hours
constexpr std::uint8_t d9 = 0x7C;  // HH:MM, the day's 24 hours

}  // namespace format_byte

constexpr std::uint8_t wk3_format_byte(std::int16_t format_type, std::uint16_t decimals,
                                       std::uint16_t special) {
    if (format_type == format_byte::special_type)
        return static_cast<std::uint8_t>(special - format_byte::special_bias);
    return static_cast<std::uint8_t>(16 * format_type + (decimals & 15) - 128);
}

}  // namespace wk3
