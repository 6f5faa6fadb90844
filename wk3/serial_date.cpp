/*
 * Floors host days or seconds to a whole day, checks its range, then adds an offset to reach the
 * serial.
 */
#include "wk3/serial_date.h"

#include <cmath>

#include "engine/status.h"

namespace wk3 {

namespace {

constexpr double first_day = -21914;  // 1 January 1900
constexpr double last_day = 51134;    // 31 December 2099
// Days before 1 March 1900 lack the worksheet's 29 February 1900.
constexpr double first_day_after_leap = -21855;
constexpr double offset_before_leap = 21915;
constexpr double offset_after_leap = 21916;

// NaN passes this test; the row writer sets it aside beforehand.
bool in_range(double day) { return !(day > last_day || day < first_day); }

// Day -21856 gives 59 and day -21855 gives 61, skipping 60.
double day_offset(double day) {
    return day < first_day_after_leap ? offset_before_leap : offset_after_leap;
}

}  // namespace

std::int32_t wk3_date_serial(double days, double* serial) {
    double day = std::floor(days);
    if (!in_range(day)) return status::date_out_of_range;
    *serial = day + day_offset(day);
    return status::ok;
}

std::int32_t wk3_seconds_serial(double seconds, double* serial) {
    double t = seconds / 86400;
    // Floor keeps the fraction non-negative before 1960: -21600 seconds is day -1 plus 0.75,
    // serial 21915.75.
    double day = std::floor(t);
    if (!in_range(day)) return status::date_out_of_range;
    double fraction = t - day;
    double whole = day + day_offset(day);
    *serial = fraction + whole;
    return status::ok;
}

}  // namespace wk3
