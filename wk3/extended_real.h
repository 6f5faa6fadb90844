// Doubles as the 10-byte x87 extended reals of NUMBER records.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/bytes.h"

namespace wk3 {

constexpr std::size_t extended_real_size = 10;

namespace extended_real_detail {

constexpr int fraction_bits = 52;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
constexpr unsigned rebias = 16383 - 1023;
// A subnormal's highest fraction bit b is worth 2^(b - 1074).
constexpr unsigned subnormal_rebias = 16383 - 1074;

}  // namespace extended_real_detail

// Whether a double's bits are those of a normal number: its exponent neither
// zero (a zero or subnormal) nor all ones (an infinity or NaN). One test for
// the row writer's most common cell.
constexpr bool wk3_normal_bits(std::uint64_t bits) {
    return ((bits >> extended_real_detail::fraction_bits) & 0x7FF) - 1 < 0x7FE;
}

// wk3_extended_real of a normal number, given its bits: no branch.
inline void wk3_extended_real_of_normal(std::uint64_t bits, unsigned char* out) {
    using namespace extended_real_detail;
    const auto sign_exponent = static_cast<unsigned>(bits >> fraction_bits);  // sign, then 11 bits
    store_u64(out, 0, integer_bit | bits << (63 - fraction_bits));
    store_u16(out, 8,
              static_cast<std::uint16_t>((sign_exponent & 0x800) << 4 |
                                         ((sign_exponent & 0x7FF) + rebias)));
}

// Writes the exact value of v, little-endian: 8 bytes of significand with its
// integer bit, then sign and 15-bit exponent. Both zeros give ten zero bytes.
// v must be finite. Inline: the row writer calls it for every number.
inline void wk3_extended_real(double v, unsigned char* out) {
    using namespace extended_real_detail;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto sign = static_cast<unsigned>(bits >> 63);
    auto exponent = static_cast<unsigned>(bits >> fraction_bits) & 0x7FF;
    std::uint64_t fraction = bits & fraction_mask;

    std::uint64_t significand = 0;
    unsigned sign_exponent = 0;
    if (exponent != 0) {
        wk3_extended_real_of_normal(bits, out);
        return;
    }
    if (fraction != 0) {
        auto top = static_cast<unsigned>(63 - std::countl_zero(fraction));
        significand = fraction << (63 - top);
        sign_exponent = sign << 15 | (subnormal_rebias + top);
    }
    store_u64(out, 0, significand);
    store_u16(out, 8, static_cast<std::uint16_t>(sign_exponent));
}

}  // namespace wk3
