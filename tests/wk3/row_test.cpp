// The cells of put-row requests: numbers, missing values, labels, dates, the
// walk over the descriptors and the worksheet's row limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/status.h"
#include "tests/wk3/writer_fixture.h"
#include "wk3/record_types.h"

namespace {

using namespace wk3test;
using standin::Column;
using standin::Value;
namespace record = wk3::record;

// Puts rows into an opened worksheet and checks the cell records that follow the header. start
// opens the file and notes the header's length, cells returns the records written after it, and
// block gives access to rows_written, which decides the worksheet row of the next cell. Dates,
// times and datetimes are converted in place, so tests read them back from the context. A refused
// date leaves the data set open and its row free, whereas running out of descriptors abandons the
// data set.
std::string address(unsigned row, unsigned column) {
    return u16(row) + bytes({0, static_cast<int>(column)});
}

// The twelve bytes that follow the address in the formula record written for a missing number.
const std::string na_formula = bytes({0, 0, 0, 0, 0, 0, 0, 0xD0, 0xFF, 0xFF, 0x1F, 0x03});

// Copies the bits with memcpy, which allows NaN patterns that no literal can express and avoids an
// invalid pointer cast.
double from_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

class RowTest : public Writer {
protected:
    // Opens and notes where the header ends.
    void start(const std::vector<Column>& columns, bool nulls = false, bool header_row = false) {
        // Has to come before open, which reads SS_MISS once, ahead of the header.
        if (nulls) host_.set_option("SS_MISS", "NULLS");
        make(columns);
        context().set_header_row(header_row);
        // A failed ASSERT returns from start alone; the calling test would carry on without an
        // open file.
        ASSERT_EQ(open(), 0);
        header_bytes_ = written().size();
    }
    std::vector<RecordView> cells() const { return records_after(header_bytes_); }
    wk3::wk3_ctl* block() { return static_cast<wk3::wk3_ctl*>(context().control_block()); }
    std::size_t header_bytes_ = 0;
};

TEST_F(RowTest, NumbersBecomeNumberRecords) {
    start({{.name = "A"}});
    struct {
        double value;
        std::string ten;
    } const table[] = {
        {1.0, bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
        {-2.5, bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})},
        {-0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {std::numeric_limits<double>::denorm_min(), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
        // Either side of the least normal number, and the greatest.
        {std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
         bytes({0, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3C})},
        {std::numeric_limits<double>::min(), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C})},
        {-std::numeric_limits<double>::max(),
         bytes({0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xC3})},
    };
    unsigned row = 0;
    for (const auto& c : table) {
        ASSERT_EQ(put_row({Value::number(c.value)}), 0);
        EXPECT_EQ(context().number_value(0), c.value);
        ++row;
    }
    auto records = cells();
    ASSERT_EQ(records.size(), std::size(table));
    for (unsigned r = 0; r < records.size(); ++r) {
        EXPECT_EQ(records[r].type, record::number);
        EXPECT_EQ(hex(records[r].body), hex(address(r, 0) + table[r].ten));
    }
    EXPECT_EQ(block()->rows_written, static_cast<std::int32_t>(std::size(table)));
}

class MissingNumber : public RowTest, public ::testing::WithParamInterface<bool> {};

// Each row pairs a missing value with a present one. Without NULLS a row gives a formula and a
// number, ten records in all; with NULLS it gives the number alone, five in all, and that number
// stays in column 1.
TEST_P(MissingNumber, InfinitiesAndNansAreNaOrNothing) {
    bool nulls = GetParam();
    start({{.name = "A"}, {.name = "B"}}, nulls);
    const double missing[] = {
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        from_bits(0x7FF0000000000001ull), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};
    for (double v : missing) ASSERT_EQ(put_row({Value::number(v), Value::number(2.0)}), 0);
    auto records = cells();
    // Moves by two records a row, or by one with NULLS, so the final comparison also catches extra
    // records.
    std::size_t at = 0;
    for (unsigned r = 0; r < std::size(missing); ++r) {
        if (!nulls) {
            ASSERT_LT(at, records.size());
            EXPECT_EQ(records[at].type, record::formula);
            EXPECT_EQ(hex(records[at].body), hex(address(r, 0) + na_formula));
            ++at;
        }
        ASSERT_LT(at, records.size());
        EXPECT_EQ(records[at].type, record::number);  // a present value is written either way
        EXPECT_EQ(records[at].body.substr(0, 4), address(r, 1));
        ++at;
    }
    EXPECT_EQ(at, records.size());
    EXPECT_TRUE(std::isinf(context().number_value(0)));  // the host's value is left alone
}

INSTANTIATE_TEST_SUITE_P(Nulls, MissingNumber, ::testing::Bool());

// The label holds the first min(length, value_length) bytes of the value, and a negative
// value_length counts as zero. A first byte of zero means no cell in either mode. With NULLS, a
// copied part that is blank or empty gives no cell either.
struct TextCase {
    std::int16_t length;  // the descriptor's
    std::string value;    // its bytes
    std::int32_t value_length;
    bool nulls;
    bool written;
    std::string label;  // after the prefix
};

class TextCell : public RowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCell, LabelOrNothing) {
    const TextCase& c = GetParam();
    start({{.name = "T", .type = 'C', .length = c.length}}, c.nulls);
    Value value = Value::text(c.value);
    value.length = c.value_length;
    ASSERT_EQ(put_row({value}), 0);
    auto records = cells();
    // Checked before the early return, because a row whose cell is left out still counts.
    EXPECT_EQ(block()->rows_written, 1);
    if (!c.written) {
        EXPECT_TRUE(records.empty());
        return;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, record::label);
    EXPECT_EQ(hex(records[0].body), hex(address(0, 0) + "'" + c.label + '\0'));
}

const std::string blanks(8, ' ');

// The blank test sees the copied bytes alone: "  XY" with value_length 2 is blank although letters
// follow. Trailing blanks stay in the label, so "  AB    " cut to 6 gives "  AB  ".
INSTANTIATE_TEST_SUITE_P(
    Table, TextCell,
    ::testing::Values(
        TextCase{8, "ABC     ", 8, false, true, "ABC     "},
        TextCase{8, "ABC     ", 8, true, true, "ABC     "},
        TextCase{8, std::string("\0BC     ", 8), 8, false, false, ""},
        TextCase{8, std::string("\0BC     ", 8), 8, true, false, ""},
        TextCase{8, blanks, 8, false, true, blanks}, TextCase{8, blanks, 8, true, false, ""},
        TextCase{4, "ABCDEFGH", 8, false, true, "ABCD"},
        TextCase{8, "ABCDEFGH", 2, false, true, "AB"},
        TextCase{8, "A  B    ", 8, false, true, "A  B    "},
        TextCase{8, "  AB    ", 6, true, true, "  AB  "},
        TextCase{4, "    XY", 6, true, false, ""},  // blank within the copied part
        TextCase{8, "  XY", 2, true, false, ""}, TextCase{8, "XYZ", 0, false, true, ""},
        TextCase{8, "XYZ", 0, true, false, ""}, TextCase{8, "XYZ", -3, false, true, ""}));

// The largest body is 2038 bytes; four address bytes, the prefix and the closing zero leave 2038 -
// 6 = 2032 for text.
TEST_F(RowTest, LongLabelIsCutToWhatTheRecordHolds) {
    start({{.name = "T", .type = 'C', .length = 3000}});
    ASSERT_EQ(put_row({Value::text(std::string(3000, 'Q'))}), 0);
    auto records = cells();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].body.size(), 2038u);
    EXPECT_EQ(records[0].body.substr(5), std::string(2032, 'Q') + '\0');
}

// Seven descriptors take six values, because H is not selected and must not shift the kinds of the
// columns after it. C has a DATE format but type C, so it becomes a label.
TEST_F(RowTest, KindsFollowDescriptorsPastUnselectedOnes) {
    start({{.name = "D", .format = "DATE"},
           {.name = "H", .format = "TIME", .selected = 0},
           {.name = "P", .format = "BEST"},
           {.name = "S", .format = "DATETIME"},
           {.name = "C", .type = 'C', .format = "DATE"},
           {.name = "T", .format = "TIME"},
           {.name = "O", .format = "TOD"}});
    ASSERT_EQ(put_row({Value::number(0.5), Value::number(43200), Value::number(43200),
                       Value::text("ABC"), Value::number(43200), Value::number(-86400 * 1.75)}),
              0);
    // The date 0.5 is floored to day 0, which is serial 21916; the result replaces the value in
    // the context.
    EXPECT_EQ(context().number_value(0), 21916);
    EXPECT_EQ(context().number_value(1), 43200);  // plain: its kind is its own, not TIME's
    EXPECT_EQ(context().number_value(2), 21916.5);
    EXPECT_EQ(context().number_value(4), 21916.5);
    // -1.75 days is day -2 plus a quarter: 21916 - 2 + 0.25 = 21914.25.
    EXPECT_EQ(context().number_value(5), 21914.25);
    auto records = cells();
    ASSERT_EQ(records.size(), 6u);
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(records[k].body.substr(0, 4), address(0, k));
    EXPECT_EQ(records[3].type, record::label);
    EXPECT_EQ(hex(records[0].body.substr(4)),
              hex(bytes({0, 0, 0, 0, 0, 0, 0x38, 0xAB, 0x0D, 0x40})));
}

// A refused date, time or datetime refuses the whole row before any of it is
// written or converted, wherever in the row the value stands.
struct RefusedCase {
    const char* format;  // of the refused column
    double refused;

    // Found by googletest through argument-dependent lookup, so a failing case prints its format
    // and value rather than raw bytes.
    friend void PrintTo(const RefusedCase& c, std::ostream* os) {
        *os << c.format << " " << c.refused;
    }
};

class RefusedRow : public RowTest, public ::testing::WithParamInterface<RefusedCase> {};

// The refused value stands last, so a writer that checked and wrote cell by cell would already
// have converted the 7 and written earlier cells.
TEST_P(RefusedRow, WritesNothingAndChangesNoValue) {
    const RefusedCase& c = GetParam();
    start({{.name = "A", .format = "DATE"},
           {.name = "N"},
           {.name = "T", .type = 'C', .length = 3},
           {.name = "S", .format = "DATETIME"},
           {.name = "B", .format = c.format}},
          true);
    EXPECT_EQ(put_row({Value::number(7), Value::number(1.5), Value::text("abc"),
                       Value::number(86400), Value::number(c.refused)}),
              static_cast<std::int32_t>(0x8002a86du));
    EXPECT_EQ(context().number_value(0), 7);
    EXPECT_EQ(context().number_value(1), 1.5);
    EXPECT_EQ(context().number_value(3), 86400);
    EXPECT_EQ(context().number_value(4), c.refused);
    EXPECT_TRUE(cells().empty());
    ASSERT_NE(block(), nullptr);
    EXPECT_EQ(block()->rows_written, 0);
    EXPECT_TRUE(host_.fileref_assigned("OUT"));

    // The next row takes the same worksheet row; with NULLS its omitted cells
    // stay empty rather than showing the refused row's values.
    const double missing = std::nan("");
    // Value 0 is in range for each format in the table, so the last column gives the single cell,
    // at row 0, column 4.
    ASSERT_EQ(put_row({Value::number(missing), Value::number(missing), Value::text("   "),
                       Value::number(missing), Value::number(0)}),
              0);
    auto records = cells();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body.substr(0, 4), address(0, 4));
}

// The bounds are one day past either end: day 51134 is the last accepted and day -21914 the first.
// 51135.0 is a double because the product in seconds would overflow an int. Cases are named by
// index, as test names cannot hold a minus sign or a point.
INSTANTIATE_TEST_SUITE_P(Table, RefusedRow,
                         ::testing::Values(RefusedCase{"DATE", 51135}, RefusedCase{"DATE", -21915},
                                           RefusedCase{"TIME", 51135.0 * 86400},
                                           RefusedCase{"DATETIME", -21915.0 * 86400}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Here the refused value comes first, so the check is that the later 5 stays unconverted and that
// the next row still starts at row 0.
TEST_F(RowTest, DateOutOfRangeInTheFirstColumnKeepsTheBlock) {
    start({{.name = "A", .format = "DATE"}, {.name = "B", .format = "DATE"}});
    EXPECT_EQ(put_row({Value::number(51135), Value::number(5)}),
              static_cast<std::int32_t>(0x8002a86du));
    EXPECT_EQ(context().number_value(1), 5);
    ASSERT_EQ(put_row({Value::number(1), Value::number(2)}), 0);
    auto records = cells();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].body.substr(0, 4), address(0, 0));
}

// A type byte of X gives no record but still uses up column 0, so N is written in column 1.
TEST_F(RowTest, OtherTypeBytesGiveNoCellButKeepTheColumnsApart) {
    start({{.name = "X", .type = 'X'}, {.name = "N"}});
    ASSERT_EQ(put_row({Value::number(1.0), Value::number(2.0)}), 0);
    auto records = cells();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, record::number);
    EXPECT_EQ(records[0].body.substr(0, 4), address(0, 1));
}

// The worksheet row is the counter, plus one with a header row, and may be at most 8191. A counter
// of 8190 with a header row gives 8191 and is accepted; 8191 gives 8192 and is refused.
struct LimitCase {
    bool header_row;
    std::int32_t counter;  // rows put before
    bool accepted;
    unsigned row;  // worksheet row of the accepted one
};

class RowLimit : public RowTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RowLimit, LastRowsOfTheWorksheet) {
    const LimitCase& c = GetParam();
    start({{.name = "A"}}, false, c.header_row);
    std::size_t before = written().size();
    // Setting the counter directly reaches the limit without writing thousands of rows.
    block()->rows_written = c.counter;
    std::int32_t s = put_row({Value::number(1)});
    if (!c.accepted) {
        EXPECT_EQ(s, static_cast<std::int32_t>(0x8002a87eu));
        EXPECT_EQ(written().size(), before);
        EXPECT_EQ(block()->rows_written, c.counter);
        return;
    }
    ASSERT_EQ(s, 0);
    EXPECT_EQ(block()->rows_written, c.counter + 1);
    auto records = split_records(written().substr(before));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body.substr(0, 4), address(c.row, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowLimit,
    ::testing::Values(LimitCase{false, 0, true, 0}, LimitCase{true, 0, true, 1},
                      LimitCase{false, 8191, true, 8191}, LimitCase{false, 8192, false, 0},
                      LimitCase{true, 8190, true, 8191}, LimitCase{true, 8191, false, 0},
                      LimitCase{false, 9000, false, 0}));

// With NULLS the first row writes no record, yet the counter moves on, so 7 lands in row 1.
TEST_F(RowTest, OmittedRowsStillTakeARow) {
    start({{.name = "A"}}, true);
    ASSERT_EQ(put_row({Value::number(std::nan(""))}), 0);
    ASSERT_EQ(put_row({Value::number(7)}), 0);
    auto records = cells();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body.substr(0, 4), address(1, 0));
}

TEST_F(RowTest, RowsWithoutColumnsCount) {
    start({});
    ASSERT_EQ(put_row({}), 0);
    ASSERT_EQ(put_row({}), 0);
    EXPECT_EQ(block()->rows_written, 2);
    EXPECT_TRUE(cells().empty());
}

// The columns are walked once at open; a host that counts fewer output
// columns for a row than it did then has that row written in as many.
TEST_F(RowTest, ACountChangedSinceOpenIsWalkedAgain) {
    start({{.name = "A"}, {.name = "B", .selected = 0}, {.name = "C"}, {.name = "D"}});
    ASSERT_EQ(put_row({Value::number(1), Value::number(2), Value::number(3)}), 0);
    context().set_output_count(2);
    ASSERT_EQ(put_row({Value::number(4), Value::number(5)}), 0);
    EXPECT_EQ(cells().size(), 5u);
    context().set_output_count(3);
    ASSERT_EQ(put_row({Value::number(6), Value::number(7), Value::number(8)}), 0);
    EXPECT_EQ(cells().size(), 8u);
}

// The columns a later walk finds are taken as their descriptors and kinds say,
// as at open: a date converted (and refused where the calendar ends), a
// text column's value a label.
TEST_F(RowTest, ColumnsFoundByALaterWalkTakeTheirOwnSteps) {
    make({{.name = "A"}, {.name = "B", .format = "DATE"}, {.name = "C", .type = 'C'}});
    context().set_output_count(1);
    ASSERT_EQ(open(), 0);
    header_bytes_ = written().size();
    ASSERT_EQ(put_row({Value::number(1)}), 0);
    context().set_output_count(3);
    EXPECT_EQ(put_row({Value::number(2), Value::number(51135), Value::text("X")}),
              static_cast<std::int32_t>(0x8002a86du));
    ASSERT_EQ(put_row({Value::number(2), Value::number(0.5), Value::text("X")}), 0);
    EXPECT_EQ(context().number_value(1), 21916);
    auto records = cells();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].type, record::number);
    EXPECT_EQ(hex(records[2].body),
              hex(address(1, 1) + bytes({0, 0, 0, 0, 0, 0, 0x38, 0xAB, 0x0D, 0x40})));
    EXPECT_EQ(records[3].type, record::label);
    EXPECT_EQ(records[3].body.substr(0, 4), address(1, 2));
}

// Column bytes run out at 256, for a row as at open.
TEST_F(RowTest, MoreOutputColumnsThanAWorksheetHoldsAreRefused) {
    start({{.name = "A"}});
    context().set_output_count(257);
    EXPECT_EQ(put_row(std::vector<Value>(257, Value::number(1))), wk3::status::worksheet_full);
    EXPECT_TRUE(cells().empty());
}

TEST_F(RowTest, DescriptorsRunningOutAbandonTheDataSet) {
    start({{.name = "A"}, {.name = "B"}});
    // Raised after open, so the header was written for two columns and the shortage first shows
    // while the row is put.
    context().set_output_count(3);
    EXPECT_EQ(put_row({Value::number(1), Value::number(2), Value::number(3)}),
              wk3::status::bad_state);
    // Unlike a refused date, this failure is found during the walk, when the first two cells are
    // already in the file.
    EXPECT_EQ(cells().size(), 2u);
    EXPECT_FALSE(host_.fileref_assigned("OUT"));
    expect_released();
    // The block has been released by then, so a close has nothing to work on and reports
    // bad_state.
    EXPECT_EQ(request(code::close), wk3::status::bad_state);
}

}  // namespace
