// Bytes as "00 1A FF " text, so a failed comparison shows where bytes differ.
#pragma once

#include <string>

#include "common/text.h"

namespace wk3test {

inline std::string hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += common::hex(c, 2, common::HexCase::upper) + ' ';
    return out;
}

}  // namespace wk3test
