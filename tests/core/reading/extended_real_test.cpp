#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/reading/wk3_reader.h"
#include "tests/core/reading/wk3_bytes.h"

namespace {

using namespace wk3dump_test;

// Ten bytes from a significand and a sign-and-exponent word.
Bytes extended(std::uint64_t significand, unsigned sign_exponent) {
    Bytes out;
    for (int i = 0; i < 8; ++i) out += static_cast<char>(significand >> (8 * i));
    return out + u16(sign_exponent);
}

double read(const Bytes& ten) {
    return wk3dump::extended_to_double(reinterpret_cast<const unsigned char*>(ten.data()));
}

constexpr std::uint64_t top = 1ull << 63;
// Exponent word of 2^p.
constexpr unsigned power_of_two(int p) { return static_cast<unsigned>(16383 + p); }

struct Case {
    const char* what;
    Bytes ten;
    double value;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ExtendedToDouble : public testing::TestWithParam<Case> {};

TEST_P(ExtendedToDouble, GivesTheExactValue) {
    const Case& c = GetParam();
    const double got = read(c.ten);
    // Bit equality: tells -0 from 0 and the last unit of a subnormal.
    std::uint64_t got_bits, want_bits;
    std::memcpy(&got_bits, &got, 8);
    std::memcpy(&want_bits, &c.value, 8);
    EXPECT_EQ(got_bits, want_bits) << c.what << ": got " << got << ", want " << c.value;
}

const double min_subnormal = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    Reader, ExtendedToDouble,
    testing::Values(
        Case{"one", bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f}), 1.0},
        Case{"minus two and a half", bytes({0, 0, 0, 0, 0, 0, 0, 0xa0, 0x00, 0xc0}), -2.5},
        Case{"serial noon", bytes({0, 0, 0, 0, 0, 0, 0x39, 0xab, 0x0d, 0x40}), 21916.5},
        Case{"all zero", Bytes(10, '\0'), 0.0}, Case{"negative zero", extended(0, 0x8000), -0.0},
        Case{"a third", extended(0xaaaaaaaaaaaaa800ull, power_of_two(-2)), 1.0 / 3},
        Case{"largest double", extended(~0ull << 11, power_of_two(1023)),
             std::numeric_limits<double>::max()},
        Case{"smallest normal", extended(top, power_of_two(-1022)),
             std::numeric_limits<double>::min()},
        // Subnormal doubles, written normalised as the engine writes them.
        Case{"smallest subnormal", extended(top, 15309), min_subnormal},
        Case{"largest subnormal", extended((~0ull >> 12) << 12, 15360),
             std::numeric_limits<double>::min() - min_subnormal},
        Case{"negative subnormal", extended(top | (top >> 1), 0x8000 | 15310), -3 * min_subnormal},
        // Values between subnormals round to nearest, ties to even.
        Case{"one and a half units", extended(top | (top >> 1), 15309), 2 * min_subnormal},
        Case{"two and a half units", extended(top | (top >> 2), 15310), 2 * min_subnormal},
        Case{"just over half a unit", extended(top | 1, 15308), min_subnormal},
        Case{"half a unit", extended(top, 15308), 0.0}, Case{"far below", extended(top, 100), 0.0},
        Case{"extended denormal", extended(1, 0), 0.0},
        Case{"beyond double range", extended(top, power_of_two(1024)),
             std::numeric_limits<double>::infinity()},
        Case{"infinity", extended(top, 0xffff), -std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(ExtendedToDoubleNa, TheNaPatternIsNotANumber) {
    EXPECT_TRUE(std::isnan(read(na)));
    EXPECT_TRUE(std::isnan(read(extended(top | 1, 0x7fff))));
}

TEST(ExtendedToDoubleNormal, RoundsALongSignificandToNearest) {
    // 1 + 2^-53 + 2^-63 lies just above the midpoint of 1 and 1 + 2^-52.
    EXPECT_EQ(read(extended(top | (1ull << 10) | 1, power_of_two(0))), 1.0 + 0x1p-52);
    // An exact midpoint goes to the even neighbour, 1.
    EXPECT_EQ(read(extended(top | (1ull << 10), power_of_two(0))), 1.0);
}

}  // namespace
