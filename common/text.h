// Text helpers the host stand-in and the tools share (the engine has its own
// fixed-width ones): hexadecimal digits, control characters escaped, ASCII
// upper case, and one pair of quotes taken off.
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

// A control character (C0 or DEL) as an escape, \n \r \t or \xHH, appended
// to out; false, and nothing appended, for any other byte.
inline bool append_escaped_control(unsigned char c, std::string& out) {
    if (c == '\n')
        out += "\\n";
    else if (c == '\r')
        out += "\\r";
    else if (c == '\t')
        out += "\\t";
    else if (c < 0x20 || c == 0x7F)
        out += "\\x" + hex(c, 2);
    else
        return false;
    return true;
}

// Text as a line of a terminal shows it: every control character escaped (C0,
// DEL, and U+0080 to U+009F as their two bytes), so that a name can neither
// end the line nor command the terminal; a backslash stays as it is, so that
// escaping twice changes nothing more.
inline std::string escaped_controls(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += "\\xc2\\x" + hex(next, 2);
            ++i;
        } else if (!append_escaped_control(c, out)) {
            out += static_cast<char>(c);
        }
    }
    return out;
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
