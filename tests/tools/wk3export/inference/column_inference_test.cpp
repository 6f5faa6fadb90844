/*
 * Feeds columns of text to a ColumnInference one value at a time and checks what it then says of
 * the whole column: its type, how its numbers were written, and whether it nearly held dates. The
 * answers depend on what has been added so far, so each table row gets an inference of its own and
 * is questioned only after its last value. Decimal separator and date order are fixed at
 * construction, which is why the same text can be a number or a date in one row and plain text in
 * another.
 */
#include "tools/wk3export/inference/column_inference.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// Rows that name no separator or order are read with a decimal point and year-month-day dates.
struct Case {
    std::vector<std::string_view> values;
    ColumnType type;
    DecimalSeparator decimal = DecimalSeparator::point;
    DateOrder order = DateOrder::ymd;
};

// Labels a failing row. The bar after each value keeps empty ones visible: {"1", ""} gives "1||".
std::string shown(const std::vector<std::string_view>& values) {
    std::string s;
    for (auto v : values) s += std::string(v) + "|";
    return s;
}

ColumnInference inferred(const Case& c) {
    ColumnInference inference(c.decimal, c.order);
    for (auto v : c.values) inference.add(v);
    return inference;
}

TEST(ColumnInference, TheWholeColumnDecides) {
    constexpr auto comma = DecimalSeparator::comma;
    // Blanks and markers such as "NA" leave the type to the other values, but lower-case "na"
    // counts as text. 9007199254740992, which is 2^53, stays a number, while -12345678901234567,
    // which a double cannot hold exactly, makes its column text. So does a leading zero, though
    // "0.5" and "-0" pass. A percent or currency sign must be on all the numbers, whereas grouped
    // and ungrouped ones may mix.
    const Case cases[] = {
        {{"1", "2.5", "-3"}, ColumnType::numeric},
        {{"1", "", "."}, ColumnType::numeric},
        {{"", ""}, ColumnType::numeric},
        {{}, ColumnType::numeric},
        {{"1", "x"}, ColumnType::character},
        {{"2024-01-02", "", "1999-12-31"}, ColumnType::date},
        {{"2024-01-02", "2024-01-02T10:00"}, ColumnType::character},
        {{"08:30", "17:45:10"}, ColumnType::time},
        {{"5:30", "5:30 PM"}, ColumnType::time},
        {{"2024-01-02 10:00", "2024-01-03T11:00:30.5"}, ColumnType::datetime},
        {{"2024-05-07T17:42:00Z", "2024-05-07T17:42:00+02:00"}, ColumnType::datetime},
        {{"2024-02-30"}, ColumnType::character},
        {{"12:00", "7"}, ColumnType::character},
        {{"NA", "1"}, ColumnType::numeric},
        {{"NULL", "\\N", "#N/A", "2024-01-02", "nan"}, ColumnType::date},
        {{"NA", "US", "1"}, ColumnType::character},
        {{"na", "1"}, ColumnType::character},
        {{"1234567890123456789", "2"}, ColumnType::character},
        {{"9007199254740992", "2"}, ColumnType::numeric},
        {{"2", "-12345678901234567"}, ColumnType::character},
        {{"02134", "10001"}, ColumnType::character},
        {{"1", "007"}, ColumnType::character},
        {{"1", "-01"}, ColumnType::character},
        {{"1", "-0", "0.0", "-0.5", "0"}, ColumnType::numeric},
        {{"1", "2", "-01"}, ColumnType::character},
        {{"1", "2", "2024-01-02"}, ColumnType::character},
        {{"0", "0.5", "-0.25"}, ColumnType::numeric},
        {{"12.5%", "3%"}, ColumnType::numeric},
        {{"12.5%", "0.3"}, ColumnType::character},
        {{"$1,234.50", "-$5.00", "($5.00)"}, ColumnType::numeric},
        {{"$5", "5"}, ColumnType::character},
        {{"$5", "5%"}, ColumnType::character},
        {{"1,234,567", "12"}, ColumnType::numeric},
        {{"1,99", "2"}, ColumnType::character},
        {{"1,99", "1.234,56"}, ColumnType::numeric, comma},
        {{"1.5"}, ColumnType::character, comma},
        {{"31.12.2024", "1.1.2024"}, ColumnType::character},
        {{"31.12.2024", "1.1.2024"}, ColumnType::date, DecimalSeparator::point, DateOrder::dmy},
        {{"12/31/2024"}, ColumnType::date, DecimalSeparator::point, DateOrder::mdy},
        {{"31.12.2024 17:00"}, ColumnType::datetime, DecimalSeparator::point, DateOrder::dmy},
    };
    // Comparing the words instead of the enumerators makes a failure readable, and the std::string
    // on one side makes it a comparison of text.
    for (const Case& c : cases)
        EXPECT_EQ(type_word(inferred(c).type()), std::string(type_word(c.type))) << shown(c.values);
}

// Decimals are the most any one value has: "1", "-2.5", "3.125", "4" give 3. One grouped value is
// enough to make the style grouped, wherever it stands in the column.
TEST(ColumnInference, HowTheNumbersWereWritten) {
    struct StyleCase {
        std::vector<std::string_view> values;
        NumberStyle style;
        int decimals;
    };
    const StyleCase cases[] = {
        {{"1", "2.25"}, NumberStyle::plain, 2},
        {{"1", "-2.5", "3.125", "4"}, NumberStyle::plain, 3},
        {{"1,234", "5", "6.75"}, NumberStyle::grouped, 2},
        {{"12", "1,234,567", "5.5"}, NumberStyle::grouped, 1},
        {{"1,234", "12"}, NumberStyle::grouped, 0},
        {{"12.5%", "", "3%"}, NumberStyle::percent, 1},
        {{"$1,234.50", "($5)"}, NumberStyle::currency, 2},
    };
    for (const StyleCase& c : cases) {
        ColumnInference inference;
        for (auto v : c.values) inference.add(v);
        // Style and decimals are asked only of a numeric column, so a wrong type ends the test
        // here.
        ASSERT_EQ(inference.type(), ColumnType::numeric) << shown(c.values);
        EXPECT_EQ(inference.number_style(), c.style) << shown(c.values);
        EXPECT_EQ(inference.decimals(), c.decimals) << shown(c.values);
    }
}

// The mask from add holds only the types this value newly excludes, so the order of the calls
// matters. "12:00" leaves time as the one type besides text, "x" then removes time, and "y" finds
// nothing more to remove and returns 0.
TEST(ColumnInference, AddSaysWhatTheValueRuledOut) {
    ColumnInference inference;
    EXPECT_EQ(inference.add("12:00"), ColumnInference::bit(ColumnType::numeric) |
                                          ColumnInference::bit(ColumnType::date) |
                                          ColumnInference::bit(ColumnType::datetime));
    EXPECT_EQ(inference.add(""), 0u);
    EXPECT_EQ(inference.add("x"), ColumnInference::bit(ColumnType::time));
    EXPECT_EQ(inference.add("y"), 0u);
}

// A column is almost dates when its filled values all have the shape and at least one names a day
// that does not exist, like 29 February 2023. Real dates alone, a mix of dates and datetimes, a
// stray word or only blanks all give false.
TEST(ColumnInference, AlmostDates) {
    struct AlmostCase {
        std::vector<std::string_view> values;
        DateOrder order;
        bool dates, datetimes;
    };
    const AlmostCase cases[] = {
        {{"2024-02-30"}, DateOrder::ymd, true, false},
        {{"2024-01-31", "", "2023-02-29"}, DateOrder::ymd, true, false},
        {{"2024-01-31", "2024-02-30T10:00"}, DateOrder::ymd, false, false},
        {{"2024-02-30T10:00", "2024-01-01 09:00"}, DateOrder::ymd, false, true},
        {{"2024-01-31"}, DateOrder::ymd, false, false},
        {{"30.02.2024"}, DateOrder::dmy, true, false},
        {{"30.02.2024"}, DateOrder::ymd, false, false},
        {{"2024-02-30", "soon"}, DateOrder::ymd, false, false},
        {{"", ""}, DateOrder::ymd, false, false},
    };
    for (const AlmostCase& c : cases) {
        ColumnInference inference(DecimalSeparator::point, c.order);
        for (auto v : c.values) inference.add(v);
        EXPECT_EQ(inference.shaped_but_not_real(ColumnType::date), c.dates) << shown(c.values);
        EXPECT_EQ(inference.shaped_but_not_real(ColumnType::datetime), c.datetimes)
            << shown(c.values);
    }
}

// The values are added once, with no order given, and dates_in then answers for either order. 31
// cannot be a month, so "31.12.2024" excludes month-day-year, while "01/02/2024" fits both.
// Year-first dates go along with either order but do not by themselves make the answer true.
TEST(ColumnInference, OrdersInWhichAColumnWouldBeDates) {
    struct OrderCase {
        std::vector<std::string_view> values;
        bool dmy, mdy;
    };
    const OrderCase cases[] = {
        {{"31.12.2024", "1.2.2024"}, true, false},
        {{"12/31/2024", "", "2/1/2024"}, false, true},
        {{"01/02/2024", "03/04/2024"}, true, true},
        {{"2024-01-02", "31/12/2024"}, true, false},
        {{"2024-01-02"}, false, false},
        {{"31/12/2024", "12/31/2024"}, false, false},
        {{"31/12/2024", "x"}, false, false},
    };
    for (const OrderCase& c : cases) {
        ColumnInference inference;
        for (auto v : c.values) inference.add(v);
        EXPECT_EQ(inference.dates_in(DateOrder::dmy), c.dmy) << shown(c.values);
        EXPECT_EQ(inference.dates_in(DateOrder::mdy), c.mdy) << shown(c.values);
    }
}

}  // namespace
}  // namespace wk3export
