/*
 * Checks tables of texts and dates against the value parsers and the calendar arithmetic beside
 * them. A parser answers with an optional, so refused text gives an empty result and never a zero
 * that could pass for data. Times come back as seconds since midnight and dates as days from
 * 1960-01-01, and a datetime joins the two into seconds. The loops print the input of a failing
 * row.
 */
#include "tools/wk3export/value_syntax.h"

#include <gtest/gtest.h>

#include "tools/wk3export/calendar.h"

namespace wk3export {
namespace {

TEST(ValueSyntax, Numbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The whole text must be a number, blanks around it aside: strtod would take 12 from "12abc",
    // and would accept "0x10", "inf" and "nan". "1e999" is beyond a double and is refused instead
    // of becoming infinity.
    for (Case c :
         {Case{"42", 42.0}, Case{"-2.5", -2.5}, Case{"+3", 3.0}, Case{" 7 ", 7.0}, Case{".5", 0.5},
          Case{"5.", 5.0}, Case{"1e3", 1000.0}, Case{"2.5E-1", 0.25}, Case{"", std::nullopt},
          Case{".", std::nullopt}, Case{"-", std::nullopt}, Case{"1e", std::nullopt},
          Case{"0x10", std::nullopt}, Case{"inf", std::nullopt}, Case{"nan", std::nullopt},
          Case{"1,5", std::nullopt}, Case{"12abc", std::nullopt}, Case{"1e999", std::nullopt}})
        EXPECT_EQ(parse_number(c.text), c.value) << c.text;
}

TEST(ValueSyntax, MissingValues) {
    // parse_number refuses "" and "." too, so its empty result alone does not tell a missing value
    // from bad text.
    for (const char* t : {"", ".", "  ", " . "}) EXPECT_TRUE(is_missing(t)) << t;
    for (const char* t : {"0", "..", "NA"}) EXPECT_FALSE(is_missing(t)) << t;
}

TEST(ValueSyntax, DatesMustExist) {
    // 1850 passes here though worksheets start at 1900: parsing asks only whether the day exists,
    // and worksheet_date checks the range.
    for (const char* t : {"2024-02-29", "2000-02-29", "1900-01-01", "2099-12-31", "1850-06-01"})
        EXPECT_TRUE(parse_date(t).has_value()) << t;
    for (const char* t : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-04-31",
                          "2024-4-1", "20240401", "2024/04/01", "2024-04-01x"})
        EXPECT_FALSE(parse_date(t).has_value()) << t;
}

TEST(ValueSyntax, TimesAndDatetimes) {
    EXPECT_EQ(parse_time("12:00"), 43200.0);
    EXPECT_EQ(parse_time("23:59:59"), 86399.0);
    EXPECT_DOUBLE_EQ(*parse_time("00:00:01.25"), 1.25);
    for (const char* t : {"24:00", "12:60", "1:30", "12:00:", "12:00:00.", "12.00"})
        EXPECT_FALSE(parse_time(t).has_value()) << t;
    auto dt = parse_datetime("1960-01-02T06:00");
    ASSERT_TRUE(dt);
    // One day after the epoch is 86400 seconds, and 06:00 adds 6 * 3600 = 21600.
    EXPECT_EQ(host_seconds(*dt), 86400.0 + 21600.0);
    EXPECT_TRUE(parse_datetime("2024-05-06 07:08:09.5"));
    EXPECT_FALSE(parse_datetime("2024-05-06"));
    EXPECT_FALSE(parse_datetime("2024-05-06X07:08"));
}

TEST(Calendar, HostDaysCountFrom1960) {
    struct Case {
        CivilDate date;
        long days;
    };
    // From 1900 to 1960 there are 60 * 365 days and 14 leap days, 21914 in all. 1900-03-01 lies 31
    // + 28 = 59 days after New Year, giving -21855; counting a 29 February 1900 would give -21854.
    for (Case c : {Case{{1960, 1, 1}, 0}, Case{{1959, 12, 31}, -1}, Case{{1960, 3, 1}, 60},
                   Case{{1900, 1, 1}, -21914}, Case{{1900, 3, 1}, -21855},
                   Case{{2099, 12, 31}, 51134}, Case{{2000, 1, 1}, 14610}})
        EXPECT_EQ(host_days(c.date), c.days)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
    // Both ends of the range are included, and the days just outside are refused.
    EXPECT_TRUE(worksheet_date({1900, 1, 1}));
    EXPECT_TRUE(worksheet_date({2099, 12, 31}));
    EXPECT_FALSE(worksheet_date({1899, 12, 31}));
    EXPECT_FALSE(worksheet_date({2100, 1, 1}));
}

TEST(Calendar, RealDatesAndDaysLater) {
    for (CivilDate d : {CivilDate{2024, 2, 29}, CivilDate{2000, 2, 29}, CivilDate{1900, 12, 31}})
        EXPECT_TRUE(real_date(d)) << d.year << "-" << d.month << "-" << d.day;
    for (CivilDate d : {CivilDate{2023, 2, 29}, CivilDate{1900, 2, 29}, CivilDate{2024, 4, 31},
                        CivilDate{2024, 0, 1}, CivilDate{2024, 13, 1}, CivilDate{2024, 1, 0},
                        CivilDate{2024, 1, 32}, CivilDate{2024, 1, 300}, CivilDate{2024, -1, 1}})
        EXPECT_FALSE(real_date(d)) << d.year << "-" << d.month << "-" << d.day;
    CivilDate next = days_later({2024, 2, 28}, 1);
    EXPECT_EQ(next.month, 2);
    EXPECT_EQ(next.day, 29);
    // A negative count goes backwards, here across a month and a year boundary at once.
    CivilDate back = days_later({2025, 1, 1}, -1);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);
}

}  // namespace
}  // namespace wk3export
