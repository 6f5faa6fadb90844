// Bytes as "00 1A FF " text, so a failed comparison shows where bytes differ.
#pragma once

#include <cstdio>
#include <string>

namespace wk3test {

inline std::string hex(const std::string& bytes) {
    std::string out;
    char cell[4];
    for (unsigned char c : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", c);
        out += cell;
    }
    return out;
}

}  // namespace wk3test
