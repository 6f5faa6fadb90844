// The typed read over files the writer made: each kind of cell with its
// place and value, in row order, and what is not a worksheet refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/api/writer_fixture.h"

namespace api_test {
namespace {

#define OK(call) ASSERT_EQ((call), KVLWK3_OK) << kvlwk3_last_message()

struct Seen {
    int kind;
    unsigned row, column;
    double number;
    std::string text;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "{" << s.kind << ", " << s.row << ", " << s.column << ", " << s.number << ", \""
            << s.text << "\"}";
    }
};

std::vector<Seen> read_typed(const std::string& file, size_t* count = nullptr) {
    kvlwk3_cells* cells = nullptr;
    EXPECT_EQ(kvlwk3_open_cells(file.c_str(), nullptr, &cells), KVLWK3_OK) << kvlwk3_last_message();
    if (count != nullptr) *count = kvlwk3_cell_count(cells);
    std::vector<Seen> seen;
    kvlwk3_cell c;
    int status;
    while ((status = kvlwk3_next_cell(cells, &c)) == KVLWK3_OK) {
        EXPECT_EQ(std::string(c.text).size(), c.bytes);
        seen.push_back({c.kind, c.row, c.column, c.number, std::string(c.text, c.bytes)});
    }
    EXPECT_EQ(status, KVLWK3_END);
    EXPECT_EQ(kvlwk3_next_cell(cells, &c), KVLWK3_END);
    kvlwk3_close_cells(cells);
    return seen;
}

TEST_F(WriterTest, EachKindOfCellWithItsPlaceAndValue) {
    kvlwk3_options o = options();
    o.missing_as_na = 1;
    kvlwk3_writer* w = open("kinds", o);
    OK(kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, "fixed.2"));
    OK(kvlwk3_add_column(w, "t", KVLWK3_TEXT, 0, nullptr));
    OK(kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date"));
    OK(kvlwk3_add_column(w, "at", KVLWK3_NUMBER, 0, "time"));
    OK(kvlwk3_add_column(w, "s", KVLWK3_NUMBER, 0, "datetime"));
    OK(kvlwk3_put_number(w, 0.1 + 0.2));
    OK(kvlwk3_put_text(w, "São", 4));
    OK(kvlwk3_put_date(w, 1900, 1, 1));
    OK(kvlwk3_put_time(w, 8 * 3600 + 30 * 60 + 0.25));
    OK(kvlwk3_put_datetime(w, 1e9 + 0.5));
    OK(kvlwk3_put_missing(w));
    OK(kvlwk3_put_missing(w));  // text: no cell
    OK(kvlwk3_put_date(w, 2099, 12, 31));
    OK(kvlwk3_put_missing(w));
    OK(kvlwk3_put_datetime(w, 86400 * 3));  // midnight: read as the day
    OK(kvlwk3_finish(w));

    size_t count = 0;
    const std::vector<Seen> seen = read_typed(path("kinds.WK3"), &count);
    const std::vector<Seen> expected = {
        {KVLWK3_CELL_LABEL, 0, 0, 0, "n"},
        {KVLWK3_CELL_LABEL, 0, 1, 0, "t"},
        {KVLWK3_CELL_LABEL, 0, 2, 0, "d"},
        {KVLWK3_CELL_LABEL, 0, 3, 0, "at"},
        {KVLWK3_CELL_LABEL, 0, 4, 0, "s"},
        {KVLWK3_CELL_NUMBER, 1, 0, 0.1 + 0.2, ""},
        {KVLWK3_CELL_LABEL, 1, 1, 0, "São"},
        {KVLWK3_CELL_DATE, 1, 2, -25567, ""},
        {KVLWK3_CELL_TIME, 1, 3, 8 * 3600 + 30 * 60 + 0.25, ""},
        {KVLWK3_CELL_DATETIME, 1, 4, 1e9 + 0.5, ""},
        {KVLWK3_CELL_NA, 2, 0, 0, ""},
        {KVLWK3_CELL_DATE, 2, 2, 47481, ""},
        {KVLWK3_CELL_NA, 2, 3, 0, ""},
        {KVLWK3_CELL_DATE, 2, 4, 3, ""},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(count, expected.size());
}

TEST_F(WriterTest, TheTypedReadRefusesWhatIsNoWorksheet) {
    kvlwk3_cells* cells = nullptr;
    const std::string file = dir_.write("plain.WK3", "not a worksheet");
    EXPECT_EQ(kvlwk3_open_cells(file.c_str(), nullptr, &cells), KVLWK3_NOT_READABLE);
    EXPECT_EQ(cells, nullptr);
    EXPECT_NE(std::string(kvlwk3_last_message()).find(file), std::string::npos);
    EXPECT_EQ(kvlwk3_open_cells(path("absent.WK3").c_str(), nullptr, &cells), KVLWK3_NOT_READABLE);
    EXPECT_EQ(kvlwk3_open_cells(file.c_str(), "no-such-page", &cells), KVLWK3_BAD_ARGUMENT);
    kvlwk3_close_cells(nullptr);
}

}  // namespace
}  // namespace api_test
