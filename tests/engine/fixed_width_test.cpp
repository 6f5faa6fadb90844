/*
 * Pins down five helpers for blank-padded, fixed-width text with tables of worked cases. Two of
 * them, wk3_trimlen and wk3_blankcmp, are also run on random fields against plain byte loops that
 * define the right answer. Fields are held in std::string and passed with explicit lengths, so NUL
 * and 0xff bytes take part like any others. Null pointers, zero widths and negative counts are
 * among the inputs with a fixed result.
 */
#include "engine/text/fixed_width.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using wk3::wk3_allsame;
using wk3::wk3_blankcmp;
using wk3::wk3_findany;
using wk3::wk3_justify;
using wk3::wk3_trimlen;

// The bytewise definitions the grouped forms must agree with.
std::uint64_t trimlen_reference(const std::string& f) {
    // k is the length still kept, so f[k - 1] is its last byte. Testing k > 0 first stops the loop
    // on an empty or all-blank field.
    std::uint64_t k = f.size();
    while (k > 0 && f[k - 1] == ' ') --k;
    return k;
}

// The result is the 1-based position of the first difference, positive when a is greater, so 0 is
// left to mean equal. The shorter text counts as padded with blanks: "AB" against "ABC" differs at
// index 2, where blank is below 'C', giving -3.
std::int64_t blankcmp_reference(const std::string& a, const std::string& b) {
    const std::size_t m = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < m; ++i) {
        // Plain char may be signed, which would put 0xff below 0x01.
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x > y ? std::int64_t(i + 1) : -std::int64_t(i + 1);
    }
    // m equals one of the two sizes, so at most one of the tail loops runs.
    for (std::size_t i = m; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        if (x != ' ') return x > ' ' ? std::int64_t(i + 1) : -std::int64_t(i + 1);
    }
    // The signs are swapped because the byte at hand belongs to b: for "AB" against "AB\t", tab is
    // below blank, so a is greater and the result is +3.
    for (std::size_t i = m; i < b.size(); ++i) {
        auto y = static_cast<unsigned char>(b[i]);
        if (y != ' ') return y > ' ' ? -std::int64_t(i + 1) : std::int64_t(i + 1);
    }
    return 0;
}

std::int64_t blankcmp(const std::string& a, const std::string& b) {
    return wk3_blankcmp(a.data(), a.size(), b.data(), b.size());
}

TEST(Trimlen, Cases) {
    struct Case {
        std::string field;
        std::uint64_t length;
    };
    const Case cases[] = {
        {std::string(256, ' '), 0},
        {"A" + std::string(255, ' '), 1},
        {std::string("AB\0\0", 4), 4},  // NUL is not a blank
        {"AB\t", 3},
        {"", 0},
        {"ABCDEFGH", 8},
        {"ABCDEFGH        ", 8},
        {"ABCDEFG         ", 7},
        {"       X        ", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wk3_trimlen(c.field.data(), c.field.size()), c.length) << '[' << c.field << ']';
    }
    EXPECT_EQ(wk3_trimlen(nullptr, 10), 0u);
}

TEST(Blankcmp, Cases) {
    struct Case {
        std::string a, b;
        std::int64_t result;
    };
    // In the last row 8 letters and 12 blanks match, then 0x01 at index 20 is below the implied
    // blank, hence -21.
    const Case cases[] = {
        {"AB", "AB  ", 0},
        {"AB", "ABC", -3},
        {"ABC", "AB", 3},
        {"ABC", "ABD", -3},
        {"AB", "AB\t", 3},
        {"", "", 0},
        {"ABCDEFGHIJ", "ABCDEFGHIK", -10},
        {"ABCDEFGH\xff", "ABCDEFGH\x01", 9},  // bytes compare unsigned
        {"ABCDEFGH" + std::string(20, ' '), "ABCDEFGH", 0},
        {"ABCDEFGH" + std::string(12, ' ') + "\x01", "ABCDEFGH", -21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blankcmp(c.a, c.b), c.result) << '[' << c.a << "] [" << c.b << ']';
    }
}

TEST(Blankcmp, NullTextIsEmptyWhateverItsLength) {
    EXPECT_EQ(wk3_blankcmp(nullptr, 5, "  ", 2), 0);
    EXPECT_EQ(wk3_blankcmp("  ", 2, nullptr, 99), 0);
    EXPECT_EQ(wk3_blankcmp(nullptr, 5, "A", 1), -1);
}

// Random fields built from few symbols, so long equal runs, blank tails and
// differences at every position within and across 8-byte groups all occur.
TEST(GroupedForms, AgreeWithBytewiseDefinitions) {
    // A fixed seed makes the index printed on failure repeatable. The draws use % because the
    // standard distributions may give other values in another library.
    std::mt19937 rng(20261222);
    // The count of 7 keeps the bytes from the NUL onwards, which a plain C string conversion would
    // drop.
    const std::string alphabet = std::string("  AB\t\0\xff", 7);
    auto random_text = [&](std::size_t max) {
        std::string s(rng() % (max + 1), ' ');
        const unsigned mode = rng() % 3;
        for (auto& ch : s) ch = mode == 0 ? ' ' : alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string a = random_text(40);
        ASSERT_EQ(wk3_trimlen(a.data(), a.size()), trimlen_reference(a)) << i;
        // Starting b as a prefix of a gives long equal runs; two independent random texts would
        // mostly differ within the first few bytes.
        std::string b = a.substr(0, rng() % (a.size() + 1));
        // The emptiness test also guards the remainder by b.size().
        if (rng() % 2 && !b.empty()) b[rng() % b.size()] = alphabet[rng() % alphabet.size()];
        b += std::string(rng() % 20, ' ');
        if (rng() % 4 == 0) b += random_text(10);
        ASSERT_EQ(blankcmp(a, b), blankcmp_reference(a, b)) << i;
        ASSERT_EQ(blankcmp(b, a), blankcmp_reference(b, a)) << i;
    }
}

// The length runs from the first to the last nonblank byte, inner blanks included, and the offset
// is where the text starts afterwards. Centring rounds down: 2 bytes in 9 give (9 - 2) / 2 = 3
// blanks before and 4 after.
struct JustifyCase {
    std::string field;
    char mode;
    std::string result;
    std::int32_t length, offset;
};

TEST(Justify, Cases) {
    const JustifyCase cases[] = {
        {"  AB    ", 'l', "AB      ", 2, 0},   {"  AB    ", 'L', "AB      ", 2, 0},
        {"  AB    ", 'R', "      AB", 2, 6},   {"  AB    ", 'c', "   AB   ", 2, 3},
        {"AB       ", 'C', "   AB    ", 2, 3}, {"  A B   ", 'r', "     A B", 3, 5},
        {"  A B   ", 'x', "  A B   ", 3, 2},  // unknown mode: no move
        {"ABCDEFGH", 'c', "ABCDEFGH", 8, 0},   {"        ", 'l', "        ", 0, 0},
    };
    for (const auto& c : cases) {
        std::string field = c.field;
        // No case expects -1, so an output left unwritten shows up.
        std::int32_t length = -1, offset = -1;
        wk3_justify(field.data(), static_cast<std::int32_t>(field.size()), c.mode, &length,
                    &offset);
        EXPECT_EQ(field, c.result) << '[' << c.field << "] " << c.mode;
        EXPECT_EQ(length, c.length) << '[' << c.field << "] " << c.mode;
        EXPECT_EQ(offset, c.offset) << '[' << c.field << "] " << c.mode;
    }
}

TEST(Justify, NullOutputAddressesAndZeroWidth) {
    std::string field = "   XY";
    wk3_justify(field.data(), 5, 'l', nullptr, nullptr);
    EXPECT_EQ(field, "XY   ");
    std::int32_t length = 7, offset = 7;
    wk3_justify(field.data(), 0, 'r', &length, &offset);
    EXPECT_EQ(field, "XY   ");
    EXPECT_EQ(length, 0);
    EXPECT_EQ(offset, 0);
}

// Position in the text decides, not position in the set: "AB?*" gives '?' although the set lists
// '*' first. The last argument comes back when nothing matches.
TEST(Findany, Cases) {
    EXPECT_EQ(wk3_findany("AB?*", 4, "*?", 2, 0), '?');
    EXPECT_EQ(wk3_findany("AB*?", 4, "*?", 2, 0), '*');
    EXPECT_EQ(wk3_findany("ABCD", 4, "*?", 2, 0), 0);
    EXPECT_EQ(wk3_findany("AB?*", 2, "*?", 2, 'x'), 'x');  // only the first count bytes
    EXPECT_EQ(wk3_findany("AB?*", 0, "*?", 2, 'd'), 'd');
    EXPECT_EQ(wk3_findany("AB?*", -1, "*?", 2, 'd'), 'd');
    EXPECT_EQ(wk3_findany("AB?*", 4, nullptr, 2, 'd'), 'd');
    EXPECT_EQ(wk3_findany(nullptr, 4, "*?", 2, 'd'), 'd');
    EXPECT_EQ(wk3_findany("A\xe9", 2, "\xe9", 1, 0), 0xe9);  // a value 0-255, not a negative char
}

// An empty range, or a negative count, holds no differing byte and so gives 1.
TEST(Allsame, Cases) {
    EXPECT_EQ(wk3_allsame(' ', "", 0), 1);
    EXPECT_EQ(wk3_allsame(' ', "x", -3), 1);
    EXPECT_EQ(wk3_allsame(' ', "    ", 4), 1);
    EXPECT_EQ(wk3_allsame(' ', "   x", 4), 0);
    EXPECT_EQ(wk3_allsame(' ', "   x", 3), 1);
    EXPECT_EQ(wk3_allsame(0xff, "\xff\xff", 2), 1);
}

}  // namespace
