#include "common/byte_scan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wk3export
