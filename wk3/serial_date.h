// Host calendar values as worksheet serial numbers: day 1 is 1 January 1900,
// with the worksheet's 29 February 1900 as serial 60.
#pragma once

#include <cstdint>

namespace wk3 {

// Host days from 1 January 1960; the fraction of a day is dropped.
// 0, or status::date_out_of_range outside 1900-01-01 .. 2099-12-31 (*serial
// untouched).
[[nodiscard]] std::int32_t wk3_date_serial(double days, double* serial);

// Host seconds (a time, or a datetime from 1960-01-01 00:00); the time of day
// becomes the fraction. Same range rule.
[[nodiscard]] std::int32_t wk3_seconds_serial(double seconds, double* serial);

}  // namespace wk3
