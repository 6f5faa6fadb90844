// Round trip through an independent reader: Gnumeric's ssconvert turns the
// worksheet into CSV, and every cell must come back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/prerequisite.h"
#include "tests/support/shell.h"
#include "tests/wk3/writer_fixture.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"

namespace {

using namespace wk3test;
using standin::Column;
using standin::Value;

// Converts and returns the CSV text.
std::string to_csv(const std::filesystem::path& wk3, const std::filesystem::path& csv) {
    std::string command = std::string(reader_locale) + " ssconvert -I Gnumeric_lotus:lotus " +
                          shell_quoted(wk3.string()) + " " + shell_quoted(csv.string()) +
                          " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return read_file(csv);
}

class RoundTrip : public Writer {
protected:
    void SetUp() override {
        WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    }
};

// strtod stops at the first character that is not part of a number, so trailing text such as the
// "x" of "12x" fails the check on end.
double number_of(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "not a number: " << text;
    return v;
}

constexpr double day = 86400;
// The smallest positive double, 2^-1074: it comes back equal only if both the writer and the CSV
// keep subnormal numbers exactly.
const double tiny = std::numeric_limits<double>::denorm_min();

// Columns: a label, two plain numbers (default and general format), a date,
// a datetime shown as a number and one shown as a date and time, a time.
const std::vector<Column> columns = {
    {.name = "NAME", .type = 'C', .length = 6},
    {.name = "PLAIN"},
    {.name = "GENERAL", .format_type = 7, .special = 0x81},
    {.name = "BORN", .format = "DATE", .format_type = 7, .special = 0x82},
    {.name = "STAMP", .format = "DATETIME", .format_type = 7, .special = 0x81},
    {.name = "SHOWN", .format = "DATETIME", .format_type = 7, .special = 0x87},
    {.name = "CLOCK", .format = "TIME", .format_type = 7, .special = 0x81},
};

struct Row {
    std::string name;
    double plain, general, born, stamp, shown, clock;
};

// Dates count days and datetimes count seconds from 1 January 1960, negative before it. 1960 is a
// leap year, so 366 is 1 January 1961; -21914 is 1 January 1900 and -21855, 59 days later, is 1
// March 1900. The last row is missing everywhere but in BORN.
const Row rows[] = {
    {"ann", 1e300, 0.1, 0, 43200, 43200, 3600},
    {"", 1e-300, -2.5, 366, -1, 86400 * 3 + 600, 43200},
    {"x y", tiny, 42, -21914, -21914 * day, -21855 * day + 1, 86399},
    {"longer", -7, 0, -21855, 51134 * day + 86399, 51134 * day + 45296, 0},
    {"na", NAN, NAN, 51134, NAN, NAN, NAN},
};

// Worksheet serial of host seconds: the fraction, then the day plus its offset.
double serial_of_seconds(double seconds) {
    // Day 0 is serial 21916, so 43200 seconds give 0.5 + 21916 = 21916.5. Worksheets count a 29
    // February 1900 that never was, as serial 60: day -21855 (1 March) becomes 61, but day -21856
    // (28 February) becomes 59, hence the smaller offset below -21855. floor keeps the fraction
    // positive: -1 second is day -1 plus 86399/86400.
    double t = seconds / day;
    double d = std::floor(t);
    return (t - d) + (d + (d < -21855 ? 21915 : 21916));
}

std::vector<std::vector<std::string>> convert(const std::filesystem::path& wk3,
                                              const std::filesystem::path& csv) {
    const std::string text = to_csv(wk3, csv);
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // and an empty result returned; the callers' check of the row count then ends the test.
    EXPECT_FALSE(text.empty()) << "ssconvert failed";
    if (text.empty()) return {};
    wk3export::MemorySource source(text);
    wk3export::CsvReader reader(source);
    std::vector<std::vector<std::string>> texts;
    while (const wk3export::Record* record = reader.next()) {
        // Each field is copied into a string of its own, as the text, source and reader are all
        // gone once this returns.
        texts.emplace_back();
        for (const wk3export::FieldView& field : record->fields)
            texts.back().emplace_back(field.text);
    }
    return texts;
}

std::vector<std::vector<Value>> values() {
    std::vector<std::vector<Value>> out;
    for (const Row& r : rows) {
        // The order must match that of columns, and the 6 is the length declared for NAME.
        out.push_back({Value::text(r.name, 6), Value::number(r.plain), Value::number(r.general),
                       Value::number(r.born), Value::number(r.stamp), Value::number(r.shown),
                       Value::number(r.clock)});
    }
    return out;
}

TEST_F(RoundTrip, EveryCellComesBack) {
    make(columns);
    context().set_header_row(true);
    ASSERT_EQ(run(values()), 0);
    auto csv = convert(target(), dir_.path() / "out.csv");
    // One line for the header and one for each row, so data row r is csv[r + 1]. The check is
    // fatal because the loop below indexes by it.
    ASSERT_EQ(csv.size(), 1 + std::size(rows));
    EXPECT_EQ(csv[0], (std::vector<std::string>{"NAME", "PLAIN", "GENERAL", "BORN", "STAMP",
                                                "SHOWN", "CLOCK"}));
    const char* born[] = {"1960/01/01", "1961/01/01", "1900/01/01", "1900/03/01", "2099/12/31"};
    const char* shown[] = {"1960/01/01 12:00:00", "1960/01/04 00:10:00", "1900/03/01 00:00:01",
                           "2099/12/31 12:34:56", "#N/A"};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const auto& cells = csv[r + 1];
        ASSERT_EQ(cells.size(), 7u);
        // Labels come back padded with blanks to the column's length: "ann" as "ann" and three
        // blanks, the empty name as six.
        EXPECT_EQ(cells[0], (rows[r].name + "      ").substr(0, 6));
        // A missing PLAIN stands for the whole row: GENERAL, STAMP and CLOCK are missing with it.
        // SHOWN is checked through its expected text and BORN has a real date.
        if (std::isnan(rows[r].plain)) {
            for (int k : {1, 2, 4, 6}) EXPECT_EQ(cells[k], "#N/A") << k;
        } else {
            // Equality is exact, not within a tolerance: a double must survive being written and
            // printed without losing a bit.
            EXPECT_EQ(number_of(cells[1]), rows[r].plain);
            EXPECT_EQ(number_of(cells[2]), rows[r].general);
            EXPECT_EQ(number_of(cells[4]), serial_of_seconds(rows[r].stamp));
            // A time gets the day offset as well: 3600 seconds are expected as 21916 + 1/24, not
            // as 1/24 alone.
            EXPECT_EQ(number_of(cells[6]), serial_of_seconds(rows[r].clock));
        }
        EXPECT_EQ(cells[3], born[r]);
        EXPECT_EQ(cells[5], shown[r]);
    }
}

TEST_F(RoundTrip, NullsLeaveMissingAndBlankCellsEmpty) {
    host_.set_option("SS_MISS", "nulls");
    make(columns);
    ASSERT_EQ(run(values()), 0);
    auto csv = convert(target(), dir_.path() / "out.csv");
    // No header row is asked for here, so data row r is csv[r], one lower than in the test above.
    ASSERT_EQ(csv.size(), std::size(rows));
    EXPECT_EQ(csv[1][0], "");        // a blank label is left out
    EXPECT_EQ(csv[0][0], "ann   ");  // others keep their blanks
    for (int k : {1, 2, 4, 5, 6}) EXPECT_EQ(csv[4][k], "") << k;
    // The date in the otherwise missing row stays, so the option empties cells one by one, not by
    // row.
    EXPECT_EQ(csv[4][3], "2099/12/31");
    EXPECT_EQ(number_of(csv[2][1]), tiny);
}

}  // namespace
