#include <bit>
#include <cmath>
#include <limits>

#include "core/reading/wk3_reader.h"
#include "engine/bytes.h"

namespace wk3dump {

namespace {

constexpr int exponent_bias = 16383;
constexpr int significand_scale = 63;  // the significand is an integer times 2^-63
constexpr int lowest_subnormal_power = -1074;

// significand * 2^power rounded to a multiple of 2^-1074, to nearest, ties to even.
double to_subnormal_range(std::uint64_t significand, int power) {
    const int shift = lowest_subnormal_power - power;
    if (shift <= 0) return std::ldexp(static_cast<double>(significand), power);
    if (shift > 64) return 0.0;
    const std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
    const std::uint64_t dropped = shift == 64 ? significand : significand & ((1ull << shift) - 1);
    const std::uint64_t half = 1ull << (shift - 1);
    std::uint64_t rounded = kept;
    if (dropped > half || (dropped == half && (kept & 1) != 0)) ++rounded;
    return std::ldexp(static_cast<double>(rounded), lowest_subnormal_power);
}

}  // namespace

double extended_to_double(const unsigned char* ten_bytes) {
    const std::uint64_t significand = wk3::load_u64(ten_bytes, 0);
    const std::uint16_t sign_exponent = wk3::load_u16(ten_bytes, 8);
    const bool negative = (sign_exponent & 0x8000) != 0;
    const int exponent = sign_exponent & 0x7fff;

    double magnitude;
    if (exponent == 0x7fff) {
        // Infinity only when the fraction below the integer bit is zero.
        magnitude = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::quiet_NaN();
    } else if (significand == 0) {
        magnitude = 0.0;
    } else {
        // A zero exponent field scales like the smallest normal one.
        const int power = (exponent == 0 ? 1 : exponent) - exponent_bias - significand_scale;
        const int top_bit = 63 - std::countl_zero(significand);
        magnitude = top_bit + power >= -1022 ? std::ldexp(static_cast<double>(significand), power)
                                             : to_subnormal_range(significand, power);
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace wk3dump
