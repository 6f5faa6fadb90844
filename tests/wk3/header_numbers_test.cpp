// The numbers the header derives from the context: last row, row cap, format
// byte, the rows given row format records, and the column-format list.
#include "wk3/header_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/wk3/writer_fixture.h"
#include "wk3/format_bytes.h"

namespace {

using wk3test::bytes;
using wk3test::hex;

// The expected row is unsigned because the header stores the low 16 bits: a last row of -1 appears
// as 0xFFFF.
struct LastRowCase {
    std::int32_t rows_expected;
    bool header_row;
    unsigned last_row;
};

// The last row is the count, less one without a header row, since data then starts at row 0: 3
// rows end at row 2, or at row 3 below a header. The value -1 means unknown and gives 8191. Larger
// results are limited to 8191, but negative ones are only cut to 16 bits, so -5 with a header
// gives 0xFFFB.
TEST(LastRow, FollowsRowsExpectedAndHeaderRow) {
    const LastRowCase table[] = {
        {-1, false, 8191},    {-1, true, 8191},
        {3, true, 3},         {3, false, 2},
        {0, false, 0xFFFF},   {0, true, 0},
        {10000, false, 8191}, {10000, true, 8191},
        {100, true, 100},     {8192, false, 8191},
        {8193, false, 8191},  {8192, true, 8191},
        {8191, true, 8191},   {-5, true, 0xFFFB},
        {-2, false, 0xFFFD},  {INT32_MIN, false, 0xFFFF},
        {INT32_MIN, true, 0}, {INT32_MIN + 1, false, 0},
    };
    for (const auto& c : table) {
        EXPECT_EQ(wk3::wk3_last_row(c.rows_expected, c.header_row), c.last_row)
            << c.rows_expected << " header " << c.header_row;
    }
}

// A field of 0 selects the default, 8191 data rows below a header or 8192 without one. Otherwise
// the low 16 bits are taken as a signed number: 0x10005 gives 5, and 65535 gives -1.
TEST(RowCap, DefaultsAndLow16Bits) {
    struct {
        std::uint32_t field;
        bool header_row;
        std::int16_t cap;
    } const table[] = {
        {0, true, 8191},        {0, false, 8192},   {5, true, 5},       {100, false, 100},
        {32768, false, -32768}, {0x10005, true, 5}, {65535, false, -1}, {20000, true, 20000},
    };
    for (const auto& c : table) {
        EXPECT_EQ(wk3::wk3_row_cap(c.field, c.header_row), c.cap) << c.field;
    }
}

// The values follow 0x80 + 16 * type + the low four bits of the decimals, cut to one byte: type 1
// with 0x13 gives 0x80 + 0x10 + 3 = 0x93. For type 7 the special word takes the place of the
// decimals, so 0xF0 + 0x82 = 0x172 leaves 0x72. Types out of range simply wrap.
TEST(FormatByte, FromTypeDecimalsAndSpecialWords) {
    struct {
        std::int16_t type;
        std::uint16_t decimals;
        std::uint16_t special;
        unsigned format;
    } const table[] = {
        {0, 0, 0, 0x80},  {0, 2, 0, 0x82},    {6, 15, 0, 0xEF}, {1, 0x13, 0, 0x93},
        {3, 4, 99, 0xB4}, {7, 0, 0x82, 0x72}, {7, 0, 0, 0xF0},  {7, 5, 16, 0x00},
        {8, 0, 0, 0x00},  {9, 3, 0, 0x13},    {-1, 0, 0, 0x70},
    };
    for (const auto& c : table) {
        EXPECT_EQ(wk3::wk3_format_byte(c.type, c.decimals, c.special), c.format)
            << c.type << " " << c.decimals << " " << c.special;
    }
}

// The result is the smaller of rows and cap, less one without a header row, and at most 8191: 500
// rows under a cap of 100 give 99. A negative cap wins the comparison and carries through, so
// -32768 gives -32769 and no rows.
TEST(RowFormatRange, AtOpenAndAtEndOfData) {
    struct {
        std::int32_t rows;
        std::int16_t cap;
        bool header_row;
        std::int32_t last;  // rows 1..last; below 1 means none
    } const table[] = {
        {3, 8191, true, 3},           {3, 8192, false, 2},         {0, 8192, false, -1},
        {10000, 8192, false, 8191},   {10000, 8191, true, 8191},   {100, 5, true, 5},
        {1, 8192, false, 0},          {1, 8191, true, 1},          {8192, 8192, false, 8191},
        {8191, 8191, true, 8191},     {500, 100, false, 99},       {500, 100, true, 100},
        {500, -32768, false, -32769}, {500, -32768, true, -32768}, {-7, 8192, false, -8},
        {10000, 20000, false, 8191},  {10000, 20000, true, 8191},
    };
    for (const auto& c : table) {
        EXPECT_EQ(wk3::wk3_last_formatted_row(c.rows, c.cap, c.header_row), c.last)
            << c.rows << " cap " << c.cap << " header " << c.header_row;
    }
}

// The smallest counts give no row at all rather than a wrapped, huge last row.
TEST(RowFormatRange, NoRowsForTheSmallestCounts) {
    // Without a header row one is subtracted, and INT32_MIN - 1 does not fit 32 bits. A wrapped
    // result would be the largest positive number and would ask for 8191 rows.
    for (bool header_row : {false, true}) {
        for (std::int16_t cap : {std::int16_t{8192}, std::int16_t{-32768}}) {
            EXPECT_LT(wk3::wk3_last_formatted_row(INT32_MIN, cap, header_row), 1)
                << "cap " << cap << " header " << header_row;
        }
    }
}

constexpr int A = 0x82, B = 0x72, C = 0x80;

// The returned length decides how much of the body is compared, so the helper checks the length
// and the bytes together.
std::string runs(const std::vector<std::uint8_t>& formats) {
    unsigned char body[2048];
    std::memset(body, 0, sizeof body);
    std::uint16_t length =
        wk3::wk3_format_runs(formats.data(), static_cast<std::int32_t>(formats.size()), body);
    return {reinterpret_cast<const char*>(body), length};
}

// Four zero bytes lead the list, then each run starts with its format, two zeros and a flag byte.
// A run of one ends there with flag 0. A longer run has flag 0x80 and one more byte with the
// number of repeats after the first, so three equal formats store 2. All 256 columns alike store
// 255, which still fits the byte.
TEST(FormatRuns, RunLengthListOfFormatEntries) {
    struct {
        std::vector<std::uint8_t> formats;
        std::string body;
    } const table[] = {
        {{}, bytes({0, 0, 0, 0})},
        {{A}, bytes({0, 0, 0, 0, A, 0, 0, 0})},
        {{A, A}, bytes({0, 0, 0, 0, A, 0, 0, 0x80, 1})},
        {{A, B}, bytes({0, 0, 0, 0, A, 0, 0, 0, B, 0, 0, 0})},
        {{A, A, A, B, C}, bytes({0, 0, 0, 0, A, 0, 0, 0x80, 2, B, 0, 0, 0, C, 0, 0, 0})},
        {{A, B, B}, bytes({0, 0, 0, 0, A, 0, 0, 0, B, 0, 0, 0x80, 1})},
        {{A, A, B, B}, bytes({0, 0, 0, 0, A, 0, 0, 0x80, 1, B, 0, 0, 0x80, 1})},
        {{A, B, A}, bytes({0, 0, 0, 0, A, 0, 0, 0, B, 0, 0, 0, A, 0, 0, 0})},
        {std::vector<std::uint8_t>(256, A), bytes({0, 0, 0, 0, A, 0, 0, 0x80, 0xFF})},
    };
    for (const auto& c : table) {
        EXPECT_EQ(hex(runs(c.formats)), hex(c.body)) << c.formats.size() << " columns";
    }
}

TEST(FormatRuns, AlternatingFormatsOfAllColumnsFitTheBody) {
    std::vector<std::uint8_t> formats;
    // The format changes after every second column, so 256 columns form 128 runs of two, each
    // needing the repeat byte.
    for (int k = 0; k < 256; ++k) formats.push_back(k / 2 % 2 ? A : B);  // A A B B ...
    EXPECT_EQ(runs(formats).size(), 4u + 128 * 5);
}

}  // namespace
