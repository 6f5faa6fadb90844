// Small WK3 files built byte by byte, for the reader and dump tool tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace wk3dump_test {

using Bytes = std::string;

inline Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

inline Bytes u16(unsigned v) {
    return bytes({static_cast<int>(v & 0xff), static_cast<int>(v >> 8)});
}

// Prefix (type, body length) and body.
inline Bytes record(std::uint16_t type, const Bytes& body) {
    return u16(type) + u16(static_cast<unsigned>(body.size())) + body;
}

inline Bytes address(unsigned row, unsigned column) {
    return u16(row) + bytes({0, static_cast<int>(column)});
}

// BOF body as the engine writes it, with the last row and last column given.
inline Bytes bof(unsigned last_row = 1, unsigned last_column = 1) {
    return record(0, bytes({0x00, 0x10, 0x04, 0x00}) + Bytes(4, '\0') + u16(last_row) +
                         bytes({0, static_cast<int>(last_column)}) + Bytes(4, '\0') +
                         bytes({1, 2}) + Bytes(8, '\0'));
}

inline const Bytes one = bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f});
inline const Bytes na = bytes({0, 0, 0, 0, 0, 0, 0, 0xd0, 0xff, 0xff});

inline Bytes label(unsigned row, unsigned column, char prefix, const Bytes& text) {
    return record(22, address(row, column) + Bytes(1, prefix) + text + Bytes(1, '\0'));
}
inline Bytes number(unsigned row, unsigned column, const Bytes& ten_bytes) {
    return record(23, address(row, column) + ten_bytes);
}
inline Bytes formula_na(unsigned row, unsigned column) {
    return record(25, address(row, column) + na + bytes({0x1f, 0x03}));
}
inline Bytes eof() { return record(1, ""); }

// BOF (30 bytes), LABEL "AGE" at A1 (13), NUMBER 1.0 at A2 (18),
// FORMULA NA at B2 (20), EOF (4).
inline Bytes tiny_file() {
    return bof() + label(0, 0, '"', "AGE") + number(1, 0, one) + formula_na(1, 1) + eof();
}

}  // namespace wk3dump_test
