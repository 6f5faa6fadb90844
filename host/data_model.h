// The data model the host hands the engine: a column's description and one
// value of a row.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// A value of one output column in a row.
struct Value {
    static Value number(double v);
    static Value text(const std::string& bytes);  // value length = bytes' length
    // Bytes blank padded to `length` when shorter; value length = length.
    static Value text(const std::string& bytes, std::int32_t length);
    bool is_text = false;
    double num = 0;
    std::string bytes;
    std::int32_t length = 0;
};

struct Column {
    std::string name;
    char type = 'N';
    std::int16_t length = 8;
    std::string format{};  // braced: columns may be written as {"NAME"}
    std::uint16_t decimals = 0;
    std::int16_t selected = 1;
    std::int16_t format_type = 0;
    std::uint16_t special = 0;
};

}  // namespace standin
