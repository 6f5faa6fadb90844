// The calendar, proleptic Gregorian, and the counts of days on it: the
// host's dates count days from 1 January 1960, its datetimes seconds from
// 1 January 1960 00:00:00; the worksheet's serials count days from 1 January
// 1900 as 1; the readers give days from 1 January 1970.
#pragma once

#include <cstdint>
#include <optional>

namespace wk3export {

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct CivilDateTime {
    CivilDate date;
    double seconds = 0;  // of the day
};

// Whether the date names a day that exists.
bool real_date(const CivilDate& date);

bool leap_year(int year);

// Days from 1970-01-01 to the date, and the date that many days from it.
std::int64_t days_since_1970(const CivilDate& date);
CivilDate date_since_1970(std::int64_t days);

long host_days(const CivilDate& date);
double host_seconds(const CivilDateTime& moment);

// The date `days` after (or before) `date`.
CivilDate days_later(const CivilDate& date, long days);

// The days a worksheet can hold: 1900-01-01 to 2099-12-31.
bool worksheet_date(const CivilDate& date);
// The same for host seconds as they are sent: the day they fall in once the
// value is a double (a time just before midnight may round into the next day).
bool worksheet_moment(double host_seconds);

// The worksheet's serial days: 1900-01-01 is 1, and the count holds a
// 1900-02-29 that never was, serial 60, after which each day is one more.
constexpr std::int64_t worksheet_missing_leap_day = 60;
std::int64_t worksheet_serial_day(const CivilDate& date);
// Days from 1970-01-01 of a serial day; none for serial 60.
std::optional<std::int64_t> serial_days_since_1970(std::int64_t serial_day);

}  // namespace wk3export
