// The cell grid in the user's terms: dates and times by the column's format,
// labels decoded from their code page.
#include <gtest/gtest.h>

#include <cmath>

#include "core/encoding/label_decoding.h"
#include "core/reading/cell_grid.h"
#include "core/reading/column_formats.h"
#include "core/reading/number_text.h"
#include "core/reading/serial_text.h"
#include "tests/core/reading/wk3_bytes.h"

namespace {

using namespace wk3dump_test;

struct Shown {
    double serial;
    std::uint8_t format;
    const char* text;  // nullptr: shown as the stored number
};

TEST(CellNumberText, IntegersOfUpTo15DigitsInPlainDigitsOthersShortest) {
    const std::pair<double, const char*> cases[] = {
        {1000000, "1000000"},
        {1234567, "1234567"},
        {-1e6, "-1000000"},
        {0, "0"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {1234567890123456789.0, "1234567890123456768"},  // shorter than 1.23…e+18
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {-2.5, "-2.5"},
        {58000.5, "58000.5"},
        {2.5e20, "2.5e+20"},
        {NAN, "NaN"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(wk3dump::shortest_round_trip(value), text);
}

TEST(SerialText, DatesTimesAndDatetimesAsIsoText) {
    const Shown cases[] = {
        {1, 0x72, "1900-01-01"},
        {59, 0x72, "1900-02-28"},
        {60, 0x72, "1900-02-29"},  // the day the worksheet's count holds
        {61, 0x72, "1900-03-01"},
        {21916, 0x79, "1960-01-01"},
        {45419, 0x73, "2024-05-07"},
        {73050, 0x7A, "2099-12-31"},
        {2958465, 0x74, "9999-12-31"},
        {45419 + (17 * 60 + 42) / 1440.0, 0x72, "2024-05-07 17:42:00"},
        {45419 + 0.5 + 0.25 / 86400, 0x72, "2024-05-07 12:00:00.250"},
        {21916 + 8.5 / 24, 0x77, "08:30:00"},
        {21916 + 30.0 / 86400, 0x78, "00:00:30"},
        {45419.75, 0x7B, "18:00:00"},  // a time format shows the time of day only
        {21916 + (86400 - 0.0001) / 86400, 0x7C, "00:00:00"},
        {21916 + 1 - 1e-12, 0x72, "1960-01-02"},  // rounds to the next midnight
        {0.5, 0x72, nullptr},
        {-3, 0x77, nullptr},
        {2958466, 0x72, nullptr},
        {45419, 0x71, nullptr},  // general
        {45419, 0x82, nullptr},  // fixed, 2 decimals
        {45419, 0x70, nullptr},
        {NAN, 0x72, nullptr},
    };
    for (const Shown& c : cases) {
        auto text = wk3dump::serial_text(c.serial, c.format);
        if (c.text == nullptr) {
            EXPECT_FALSE(text) << c.serial << " " << *text;
        } else {
            ASSERT_TRUE(text) << c.serial;
            EXPECT_EQ(*text, c.text) << c.serial;
        }
    }
}

// Every byte: the special dates D1 to D5 and times D6 to D9, nothing else.
TEST(SerialText, OnlyTheDateAndTimeFormatBytesAreDatesOrTimes) {
    for (unsigned b = 0; b < 256; ++b) {
        wk3dump::FormatKind expected = wk3dump::FormatKind::plain;
        if (b == 0x72 || b == 0x73 || b == 0x74 || b == 0x79 || b == 0x7A)
            expected = wk3dump::FormatKind::date;
        if (b == 0x77 || b == 0x78 || b == 0x7B || b == 0x7C) expected = wk3dump::FormatKind::time;
        EXPECT_EQ(wk3dump::format_kind(static_cast<std::uint8_t>(b)), expected) << b;
    }
}

wk3dump::Record format_record(const Bytes& body) {
    return wk3dump::parse_records(bof() + record(19, body)).at(1);
}

TEST(ColumnFormats, RunsOfTheColumnFormatRecord) {
    // A A A B C, as the engine writes it, after a defaults record.
    const Bytes defaults = bytes({0, 1, 0, 0, 0x75, 0, 0, 0, '\'', 0, 0, 0});
    const Bytes runs = bytes({0, 0, 0, 0, 0x72, 0, 0, 0x80, 2, 0x77, 0, 0, 0, 0x80, 0, 0, 0});
    const auto records = wk3dump::parse_records(bof() + record(19, defaults) + record(19, runs));
    const wk3dump::ColumnFormats f = wk3dump::column_formats(records);
    EXPECT_EQ(f.byte[0], 0x72);
    EXPECT_EQ(f.byte[2], 0x72);
    EXPECT_EQ(f.byte[3], 0x77);
    EXPECT_EQ(f.byte[4], 0x80);
    EXPECT_EQ(f.byte[5], 0x75);  // not described: the defaults record's format
    EXPECT_EQ(wk3dump::column_formats({}).byte[0], wk3dump::general_format);
    EXPECT_THROW(wk3dump::column_formats({format_record(bytes({0, 0, 0, 0, 0x72, 0}))}),
                 wk3dump::FormatError);
}

TEST(LabelDecoding, CodePagesToUtf8) {
    const std::string bytes_850 = "Chlo\x82 Z\x81rich \x9C \xB0";
    EXPECT_EQ(wk3dump::make_label_decoder("CP850")->decode(bytes_850),
              "Chlo\xC3\xA9 Z\xC3\xBCrich \xC2\xA3 \xE2\x96\x91");
    EXPECT_EQ(wk3dump::make_label_decoder("ibm850")->decode("\xE1"), "\xC3\x9F");
    EXPECT_EQ(wk3dump::make_label_decoder("none")->decode(bytes_850), bytes_850);
    // CP437 differs from CP850 at 0x9B.
    EXPECT_EQ(wk3dump::make_label_decoder("CP437")->decode("\x9B"), "\xC2\xA2");
    // UTF-8 read as UTF-8, an invalid byte replaced.
    EXPECT_EQ(wk3dump::make_label_decoder("UTF-8")->decode("a\xFF"
                                                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_THROW(wk3dump::make_label_decoder("NO-SUCH-PAGE"), std::runtime_error);
}

TEST(LabelDecoding, Utf8OfEveryLength) {
    EXPECT_EQ(wk3dump::utf8_of(U'A'), "A");
    EXPECT_EQ(wk3dump::utf8_of(0xE9), "\xC3\xA9");
    EXPECT_EQ(wk3dump::utf8_of(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(wk3dump::utf8_of(0x1F600), "\xF0\x9F\x98\x80");
}

TEST(CellGrid, ShownInTheUsersTerms) {
    wk3dump::Cell date;
    date.column = 0;
    date.number = 45419;
    wk3dump::Cell plain = date;
    plain.column = 1;
    wk3dump::Cell label;
    label.column = 2;
    label.kind = wk3dump::Cell::Kind::label;
    label.text =
        "Gen\x8A"
        "ve";
    wk3dump::ColumnFormats formats;
    formats.byte.fill(wk3dump::general_format);
    formats.byte[0] = 0x72;
    auto cp850 = wk3dump::make_label_decoder("CP850");
    EXPECT_EQ(wk3dump::cell_grid_csv({date, plain, label}, {cp850.get(), &formats}),
              "2024-05-07,45419,Gen\xC3\xA8ve\n");
    EXPECT_EQ(wk3dump::cell_grid_csv({date, plain, label}), "45419,45419,Gen\x8Ave\n");
}

}  // namespace
