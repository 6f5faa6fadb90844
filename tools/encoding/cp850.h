// IBM code page 850 (DOS Latin-1), the code page Gnumeric reads WK3 labels in.
#pragma once

#include <optional>
#include <string_view>

namespace wk3export {

// The CP850 byte of a Unicode code point, or none when the page lacks it.
std::optional<unsigned char> cp850_byte(char32_t code_point);

// The Unicode code point of a CP850 byte (every byte has one).
char32_t cp850_code_point(unsigned char byte);

// The names the built-in table answers to, given in upper case.
bool cp850_name(std::string_view upper_name);

}  // namespace wk3export
