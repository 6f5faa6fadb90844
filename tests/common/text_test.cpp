// The text helpers the stand-in and the tools share.
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::HexCase;

// Checks the text helpers against small tables and literals chosen at their edges: values wider
// than the padding, negative statuses, characters next to the letter range, and quotes that do not
// pair up.
TEST(Hex, PadsToTheDigitsAndNeverCutsAValue) {
    struct Case {
        std::uint64_t value;
        int digits;
        HexCase letters;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, HexCase::lower, "00"},
        {0xab, 2, HexCase::lower, "ab"},
        {0xab, 2, HexCase::upper, "AB"},
        {0x7, 1, HexCase::lower, "7"},
        {0x1f, 8, HexCase::lower, "0000001f"},
        {0x123456789, 8, HexCase::lower, "123456789"},
        {0xffffffffffffffff, 2, HexCase::upper, "FFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::hex(c.value, c.digits, c.letters), c.text);
}

TEST(Hex, StatusIsItsThirtyTwoBits) {
    EXPECT_EQ(common::hex_status(static_cast<std::int32_t>(0x80000803u)), "0x80000803");
    // A sign extension to 64 bits would give sixteen f's here, not eight.
    EXPECT_EQ(common::hex_status(-1), "0xffffffff");
    EXPECT_EQ(common::hex_status(0), "0x00000000");
}

TEST(Upper, OnlyAsciiLettersChange) {
    // The brace and the backquote are the neighbours of z and a, so a range one too wide shows.
    EXPECT_EQ(common::upper("sS_miss 9z{`"), "SS_MISS 9Z{`");
    EXPECT_EQ(common::upper("\xe9\xc3\xa9"), "\xe9\xc3\xa9");
    // The explicit length keeps the NUL and the b after it.
    EXPECT_EQ(common::upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(WithoutQuotes, TakesOffOnePairOfTheSameQuote) {
    struct Case {
        const char* text;
        const char* result;
    };
    // A lone quote is both first and last character yet must stay, and ''a'' loses only its outer
    // pair.
    const Case cases[] = {
        {"'a b'", "a b"}, {"\"a\"", "a"},   {"''", ""},         {"'", "'"},   {"\"a'", "\"a'"},
        {"a", "a"},       {"''a''", "'a'"}, {" 'a' ", " 'a' "}, {"'a", "'a"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(common::without_quotes(c.text), c.result) << c.text;
}

}  // namespace
