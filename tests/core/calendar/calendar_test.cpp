// The day arithmetic: leap years, days from 1970-01-01 and back, and the
// worksheet's serial days with the day that never was.
#include "core/calendar/calendar.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(Calendar, LeapYearsByTheGregorianRule) {
    for (int year : {1600, 1904, 1960, 2000, 2024, 2400}) EXPECT_TRUE(leap_year(year)) << year;
    for (int year : {1700, 1800, 1900, 1961, 2023, 2100, 9999})
        EXPECT_FALSE(leap_year(year)) << year;
}

TEST(Calendar, DaysSince1970AndBack) {
    struct Case {
        CivilDate date;
        std::int64_t days;
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0},        {{1969, 12, 31}, -1},    {{1960, 1, 1}, -3653},
        {{1900, 1, 1}, -25567},   {{1900, 3, 1}, -25508},  {{2000, 2, 29}, 11016},
        {{2000, 3, 1}, 11017},    {{2099, 12, 31}, 47481}, {{9999, 12, 31}, 2932896},
        {{1600, 2, 29}, -135081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(days_since_1970(c.date), c.days);
        const CivilDate back = date_since_1970(c.days);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
    }
    EXPECT_EQ(host_days({1970, 1, 1}), 3653);
}

TEST(Calendar, WorksheetSerialsHoldTheDayThatNeverWas) {
    struct Case {
        CivilDate date;
        std::int64_t serial;
    };
    const Case cases[] = {
        {{1900, 1, 1}, 1},         {{1900, 2, 28}, 59},   {{1900, 3, 1}, 61},
        {{1960, 1, 1}, 21916},     {{2024, 5, 7}, 45419}, {{2099, 12, 31}, 73050},
        {{9999, 12, 31}, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(worksheet_serial_day(c.date), c.serial);
        EXPECT_EQ(serial_days_since_1970(c.serial), days_since_1970(c.date));
    }
    EXPECT_FALSE(serial_days_since_1970(worksheet_missing_leap_day));
    EXPECT_EQ(*serial_days_since_1970(61) - *serial_days_since_1970(59), 1);
}

}  // namespace
}  // namespace wk3export
