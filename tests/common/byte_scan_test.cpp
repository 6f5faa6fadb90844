#include "common/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace wk3export {
namespace {

std::size_t plain_find(const std::string& s, std::size_t from, const std::string& stops) {
    const std::size_t at = s.find_first_of(stops, from);
    return at == std::string::npos ? s.size() : at;
}

// Every stop of buffers of every length around the 64-byte marks, from every
// place, as a plain search finds it; the stops include NUL and bytes above
// 0x7F, and the rest of the bytes is noise around them.
TEST(StopScan, FindsEveryStopAsAPlainSearch) {
    const std::string stops{',', '\n', '\r', '\0'};
    const char alphabet[] = {'1', ',', '\n', '\r', '\0', '"', '\xC3', '\xA9', ';', ' '};
    std::mt19937 random(64);
    for (std::size_t n = 0; n <= 200; ++n)
        for (int round = 0; round < 4; ++round) {
            std::string s(n, 'x');
            for (char& c : s)
                if (random() % 4 == 0) c = alphabet[random() % sizeof alphabet];
            StopScan scan(s.data(), s.size(), ',', '\n', '\r', '\0');
            for (std::size_t from = 0; from <= n; ++from)
                ASSERT_EQ(scan.find(from), plain_find(s, from, stops)) << n << " " << from;
            // And backwards, which moves the window back.
            for (std::size_t from = n + 1; from-- > 0;)
                ASSERT_EQ(scan.find(from), plain_find(s, from, stops)) << n << " " << from;
        }
}

TEST(ByteScan, FindsTheFirstOfFourBytes) {
    const std::string s = "abc\xC3\xA9,def\r\n";
    const ByteScan scan(',', '\n', '\r', '\0');
    for (std::size_t from = 0; from <= s.size(); ++from)
        EXPECT_EQ(from + scan.find(s.data() + from, s.size() - from),
                  plain_find(s, from, std::string{',', '\n', '\r', '\0'}))
            << from;
    EXPECT_EQ(first_non_ascii(s.data(), s.size()), 3u);
}

// Blocks of noise, most with no byte of `others` (the usual block, which the
// marker answers in short) and some with every kind, under delimiters above
// and below 14: the wide marks as the byte loop gives them, and both as the
// definition says.
TEST(FieldMarker, MarksAsTheByteLoopAndTheDefinition) {
    const char alphabet[] = {'1',  ',',    ';',    '\t',   '|',    '"',    '\n',   '\r',
                             '\0', '\x01', '\x0D', '\x0E', '\xC3', '\xA9', '\xFF', ' '};
    std::mt19937 random(14);
    for (char delimiter : {',', '\t', ';', '|', '\x01'}) {
        const FieldMarker marker(delimiter);
        for (int round = 0; round < 3000; ++round) {
            char block[64];
            const unsigned odds = 1 + round % 40;  // one byte in `odds` from the alphabet
            for (char& c : block)
                c = random() % odds == 0 ? alphabet[random() % sizeof alphabet] : 'x';
            FieldMarks defined{0, 0};
            for (int i = 0; i < 64; ++i) {
                const unsigned char c = static_cast<unsigned char>(block[i]);
                if (block[i] == delimiter)
                    defined.delimiters |= std::uint64_t{1} << i;
                else if (c <= 13 || c == '"')
                    defined.others |= std::uint64_t{1} << i;
            }
            const FieldMarks wide = marker.marks(block), bytewise = marker.marks_bytewise(block);
            ASSERT_EQ(wide.delimiters, defined.delimiters) << round;
            ASSERT_EQ(wide.others, defined.others) << round;
            ASSERT_EQ(bytewise.delimiters, defined.delimiters) << round;
            ASSERT_EQ(bytewise.others, defined.others) << round;
        }
    }
}

}  // namespace
}  // namespace wk3export
