// The host's calendar: dates count days from 1 January 1960, datetimes
// seconds from 1 January 1960 00:00:00, in the proleptic Gregorian calendar.
#pragma once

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

long host_days(const CivilDate& date);
double host_seconds(const CivilDateTime& moment);

// The date `days` after (or before) `date`.
CivilDate days_later(const CivilDate& date, long days);

// The days a worksheet can hold: 1900-01-01 to 2099-12-31.
bool worksheet_date(const CivilDate& date);
// The same for host seconds as they are sent: the day they fall in once the
// value is a double (a time just before midnight may round into the next day).
bool worksheet_moment(double host_seconds);

}  // namespace wk3export
