/*
 * Turns civil dates into the host's day and second counts by way of days from 1970, without
 * checking that the month and day exist; days_in_month gives the bound for such a check.
 */
#include "tools/wk3export/calendar.h"

namespace wk3export {
namespace {

// Days from 1970-01-01 (H. Hinnant's days_from_civil).
long days_from_epoch(long y, unsigned m, unsigned d) {
    // Years run from March here, so that a leap day comes last: 1960-01-01 counts as day 306 of
    // year 1959 and gives -3653, which host_days turns into 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

constexpr long days_1960_to_1970 = 3653;

}  // namespace

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

long host_days(const CivilDate& date) {
    return days_from_epoch(date.year, static_cast<unsigned>(date.month),
                           static_cast<unsigned>(date.day)) +
           days_1960_to_1970;
}

double host_seconds(const CivilDateTime& moment) {
    // Before 1960 the days are negative but the seconds still add: 23:00 on 1959-12-31 is -86400 +
    // 82800 = -3600.
    return static_cast<double>(host_days(moment.date)) * 86400.0 + moment.seconds;
}

bool worksheet_date(const CivilDate& date) { return date.year >= 1900 && date.year <= 2099; }

}  // namespace wk3export
