// Text helpers the host stand-in and the tools share (the engine has its own
// fixed-width ones): hexadecimal digits, ASCII upper case, and one pair of
// quotes taken off.
#pragma once

#include <cstdint>
#include <string>

namespace common {

enum class HexCase { lower, upper };

// `value` in hexadecimal, no prefix, zero-padded to at least `digits` digits.
inline std::string hex(std::uint64_t value, int digits, HexCase letters = HexCase::lower) {
    const char* set = letters == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string reversed;
    do {
        reversed += set[value & 15];
        value >>= 4;
    } while (value != 0 || static_cast<int>(reversed.size()) < digits);
    return std::string(reversed.rbegin(), reversed.rend());
}

// A status as the host and the tools print it: 0x and eight digits.
inline std::string hex_status(std::int32_t status) {
    return "0x" + hex(static_cast<std::uint32_t>(status), 8);
}

// a-z to A-Z, every other byte as it is, whatever the locale.
inline std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The text between one pair of the same quote (' or ") around it, else the text.
inline std::string without_quotes(std::string text) {
    const bool quoted = text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
                        text.back() == text.front();
    return quoted ? text.substr(1, text.size() - 2) : text;
}

}  // namespace common
