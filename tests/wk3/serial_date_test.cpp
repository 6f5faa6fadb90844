// Host dates, times and datetimes as worksheet serial numbers.
#include "wk3/serial_date.h"

#include <gtest/gtest.h>

#include "engine/status.h"

namespace {

// Runs a table of host values through wk3_date_serial, which takes days, or wk3_seconds_serial,
// which takes seconds. Each returns a status and stores the serial number through a pointer on
// success. Host day 0 is serial 21916; before 1 March 1900 the serial is one lower than that
// offset gives, so 59 is followed by 61.
enum class Unit { days, seconds };

struct Case {
    Unit unit;
    double host;
    double serial;  // ignored when the value is out of range
    bool in_range;
};

std::int32_t convert(const Case& c, double* serial) {
    return c.unit == Unit::days ? wk3::wk3_date_serial(c.host, serial)
                                : wk3::wk3_seconds_serial(c.host, serial);
}

class SerialDate : public ::testing::TestWithParam<Case> {};

TEST_P(SerialDate, ConvertsOrRefuses) {
    const Case& c = GetParam();
    // A value that no case expects, so a refused conversion that wrote to its output would show.
    double serial = -12345.0;
    std::int32_t s = convert(c, &serial);
    if (c.in_range) {
        EXPECT_EQ(s, wk3::status::ok);
        EXPECT_EQ(serial, c.serial) << c.host;
    } else {
        EXPECT_EQ(s, wk3::status::date_out_of_range) << c.host;
        EXPECT_EQ(serial, -12345.0);
    }
}

// A double, because 51134 * 86400 is beyond the range of a 32-bit int.
constexpr double day = 86400;

// Day -21855 gives -21855 + 21916 = 61, while day -21856 gives 60 less one, 59. The range test
// applies to the floored day: 51134.99 is still day 51134, but -21914.5 floors to -21915 and is
// refused. In seconds the rest of the day becomes the fraction: 21600 / 86400 = 0.25.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialDate,
    ::testing::Values(Case{Unit::days, 0, 21916, true},      // 1 January 1960
                      Case{Unit::days, -21914, 1, true},     // 1 January 1900
                      Case{Unit::days, -21856, 59, true},    // 28 February 1900
                      Case{Unit::days, -21855, 61, true},    // 1 March 1900
                      Case{Unit::days, 51134, 73050, true},  // 31 December 2099
                      Case{Unit::days, 0.75, 21916, true},   // the fraction is dropped
                      Case{Unit::days, -0.5, 21915, true},   // floor, not truncation
                      Case{Unit::days, 51134.99, 73050, true}, Case{Unit::days, 51135, 0, false},
                      Case{Unit::days, -21915, 0, false}, Case{Unit::days, -21914.5, 0, false},
                      Case{Unit::days, 1e300, 0, false},
                      Case{Unit::seconds, 43200, 21916.5, true},  // noon, 1 January 1960
                      Case{Unit::seconds, -21914 * day, 1, true},
                      Case{Unit::seconds, -21856 * day + 21600, 59.25, true},
                      Case{Unit::seconds, -21855 * day + 64800, 61.75, true},
                      Case{Unit::seconds, 51134 * day + 43200, 73050.5, true},
                      // One second before midnight: the fraction, then the day, then the sum.
                      Case{Unit::seconds, -1, (-1 / day + 1) + (-1 + 21916), true},
                      Case{Unit::seconds, 51135 * day, 0, false},
                      Case{Unit::seconds, -21914 * day - 1, 0, false}));

}  // namespace
