#include "core/calendar/calendar.h"

#include <cmath>

#include <chrono>

namespace wk3export {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days host_epoch = chrono::year{1960} / chrono::January / 1;

chrono::year_month_day civil(const CivilDate& date) {
    return chrono::year{date.year} / chrono::month{static_cast<unsigned>(date.month)} /
           chrono::day{static_cast<unsigned>(date.day)};
}

CivilDate civil_date(const chrono::year_month_day& date) {
    return CivilDate{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                     static_cast<int>(unsigned(date.day()))};
}

// Day 0 of the serials before the day that never was, and after it.
constexpr CivilDate serial_day0_before = {1899, 12, 31};
constexpr CivilDate serial_day0_after = {1899, 12, 30};

}  // namespace

bool real_date(const CivilDate& date) {
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
    return civil(date).ok();
}

bool leap_year(int year) { return chrono::year{year}.is_leap(); }

std::int64_t days_since_1970(const CivilDate& date) {
    return chrono::sys_days(civil(date)).time_since_epoch().count();
}

CivilDate date_since_1970(std::int64_t days) {
    return civil_date(chrono::year_month_day{chrono::sys_days(chrono::days(days))});
}

long host_days(const CivilDate& date) {
    return static_cast<long>((chrono::sys_days(civil(date)) - host_epoch).count());
}

double host_seconds(const CivilDateTime& moment) {
    return static_cast<double>(host_days(moment.date)) * 86400.0 + moment.seconds;
}

CivilDate days_later(const CivilDate& date, long days) {
    return civil_date(chrono::year_month_day{chrono::sys_days(civil(date)) + chrono::days(days)});
}

bool worksheet_date(const CivilDate& date) { return date.year >= 1900 && date.year <= 2099; }

bool worksheet_moment(double host_seconds) {
    const double day = std::floor(host_seconds / 86400);
    return day >= static_cast<double>(host_days(CivilDate{1900, 1, 1})) &&
           day <= static_cast<double>(host_days(CivilDate{2099, 12, 31}));
}

std::int64_t worksheet_serial_day(const CivilDate& date) {
    const std::int64_t days = days_since_1970(date);
    const std::int64_t before = days - days_since_1970(serial_day0_before);
    return before < worksheet_missing_leap_day ? before : days - days_since_1970(serial_day0_after);
}

std::optional<std::int64_t> serial_days_since_1970(std::int64_t serial_day) {
    if (serial_day == worksheet_missing_leap_day) return std::nullopt;
    const CivilDate& day0 =
        serial_day < worksheet_missing_leap_day ? serial_day0_before : serial_day0_after;
    return days_since_1970(day0) + serial_day;
}

}  // namespace wk3export
