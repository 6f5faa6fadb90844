// The host's calendar: dates count days from 1 January 1960, datetimes
// seconds from 1 January 1960 00:00:00, in the proleptic Gregorian calendar.
#pragma once

#include "tools/wk3export/value_syntax.h"

namespace wk3export {

bool leap_year(int year);
int days_in_month(int year, int month);

long host_days(const CivilDate& date);
double host_seconds(const CivilDateTime& moment);

// The days a worksheet can hold: 1900-01-01 to 2099-12-31.
bool worksheet_date(const CivilDate& date);

}  // namespace wk3export
