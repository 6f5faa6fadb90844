// IBM code page 850 (DOS Latin-1), the code page Gnumeric reads WK3 labels in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wk3export {

// Every code point of the page below U+2600 (the highest is U+25A0) to its
// byte; 0 marks a code point the page lacks (U+0000 is the byte 0 itself).
inline constexpr char32_t cp850_table_end = 0x2600;
extern const std::array<std::uint8_t, cp850_table_end> cp850_bytes;

// The CP850 byte of a Unicode code point, or none when the page lacks it.
// Inline, for it is every letter beyond ASCII of every label.
inline std::optional<unsigned char> cp850_byte(char32_t code_point) {
    if (code_point == 0) return 0;
    if (code_point >= cp850_table_end || cp850_bytes[code_point] == 0) return std::nullopt;
    return cp850_bytes[code_point];
}

// The Unicode code point of a CP850 byte (every byte has one).
char32_t cp850_code_point(unsigned char byte);

// The names the built-in table answers to, given in upper case.
bool cp850_name(std::string_view upper_name);

}  // namespace wk3export
