#include "core/reading/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace wk3dump {

namespace {

// C libraries disagree on how they print these; the dump names them itself.
const char* special_name(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return nullptr;
}

}  // namespace

std::string seventeen_digits(double value) {
    if (const char* name = special_name(value)) return name;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string shortest_round_trip(double value) {
    if (const char* name = special_name(value)) return name;
    char text[40];
    // The shortest form of 1000000 is 1e+06; integers a reader takes for
    // counts and keys read better in plain digits.
    const bool plain_integer = value == std::trunc(value) && std::fabs(value) < 1e15;
    const auto result =
        plain_integer ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                      : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace wk3dump
