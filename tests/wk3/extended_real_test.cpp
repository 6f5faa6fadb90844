// Doubles as 10-byte extended reals: the exact bytes of known values, and a
// decoding of random doubles back to the exact value.
#include "wk3/extended_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/wk3/writer_fixture.h"

namespace {

using wk3test::bytes;
using wk3test::hex;

std::string encode(double v) {
    unsigned char out[wk3::extended_real_size];
    // The buffer starts with a pattern other than zero, so a byte the encoder forgets to store
    // shows up in the comparison, even where 0 is expected.
    std::memset(out, 0xA5, sizeof out);
    wk3::wk3_extended_real(v, out);
    return {reinterpret_cast<const char*>(out), sizeof out};
}

// value = significand * 2^(exponent - 16383 - 63), sign from bit 15.
double decode(const std::string& ten) {
    std::uint64_t significand = 0;
    // The significand is stored with its lowest byte first, so the loop starts at byte 7 and
    // shifts downwards.
    for (int i = 7; i >= 0; --i) {
        significand = significand << 8 | static_cast<unsigned char>(ten[i]);
    }
    unsigned word = static_cast<unsigned char>(ten[8]) | static_cast<unsigned char>(ten[9]) << 8;
    int exponent = static_cast<int>(word & 0x7FFF);
    // The cast loses nothing, because a double has at most 53 significant bits and they sit at the
    // top of the 64. For -2.5 the significand is 0xA0 followed by zeros, or 2.5 * 2^62, and the
    // exponent word without its sign is 0x4000 = 16384. The scale is then 16384 - 16383 - 63 =
    // -62, which gives 2.5.
    double magnitude = std::ldexp(static_cast<double>(significand), exponent - 16383 - 63);
    return (word & 0x8000) ? -magnitude : magnitude;
}

struct Known {
    double value;
    std::string expected;
};

class KnownValue : public ::testing::TestWithParam<Known> {};

TEST_P(KnownValue, EncodesToTheTenBytes) {
    EXPECT_EQ(hex(encode(GetParam().value)), hex(GetParam().expected)) << GetParam().value;
}

const double denorm_min = std::numeric_limits<double>::denorm_min();
// One step below the smallest normal number all 52 fraction bits are set, which makes the longest
// shift-free pattern a subnormal can have.
const double largest_subnormal = std::numeric_limits<double>::min() - denorm_min;

// Both zeros encode to ten zero bytes, so the sign of -0.0 is dropped. Subnormals become normal
// numbers, since the wider exponent reaches them: the smallest is 2^-1074, and its exponent word
// is 16383 - 1074 = 15309 = 0x3BCD.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownValue,
    ::testing::Values(
        Known{1.0, bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
        Known{-2.5, bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})},
        Known{21916.5, bytes({0, 0, 0, 0, 0, 0, 0x39, 0xAB, 0x0D, 0x40})},
        Known{31.0, bytes({0, 0, 0, 0, 0, 0, 0, 0xF8, 0x03, 0x40})},
        Known{0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        Known{-0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        Known{denorm_min, bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
        Known{-denorm_min, bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0xBB})},
        Known{largest_subnormal, bytes({0, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3C})},
        Known{std::numeric_limits<double>::min(), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C})},
        Known{std::numeric_limits<double>::max(),
              bytes({0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43})},
        Known{-std::numeric_limits<double>::max(),
              bytes({0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xC3})}));

double from_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(ExtendedReal, RandomFiniteDoublesDecodeToTheExactValue) {
    // The fixed seed gives the same doubles in each run, so a failure can be repeated.
    std::mt19937_64 random(20261222);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        // Every fourth one a subnormal, so both branches see many values.
        if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFFull;
        double v = from_bits(bits);
        // Infinities and NaNs have no finite value to compare, and zero has no integer bit to
        // test.
        if (!std::isfinite(v) || v == 0) continue;
        std::string ten = encode(v);
        ASSERT_EQ(decode(ten), v) << hex(ten);
        // The decoder would also accept a significand that is not shifted fully left, so the top
        // bit needs its own check.
        ASSERT_TRUE(static_cast<unsigned char>(ten[7]) & 0x80) << "integer bit of " << v;
        ++checked;
    }
    // This guards against a loop that skips nearly everything. Only about one in 2048 of the
    // unmasked patterns is an infinity or NaN, so the count stays close to 200000.
    EXPECT_GT(checked, 190000);
}

}  // namespace
