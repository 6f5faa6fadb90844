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

}  // namespace

bool real_date(const CivilDate& date) {
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
    return civil(date).ok();
}

long host_days(const CivilDate& date) {
    return static_cast<long>((chrono::sys_days(civil(date)) - host_epoch).count());
}

double host_seconds(const CivilDateTime& moment) {
    return static_cast<double>(host_days(moment.date)) * 86400.0 + moment.seconds;
}

CivilDate days_later(const CivilDate& date, long days) {
    chrono::year_month_day later{chrono::sys_days(civil(date)) + chrono::days(days)};
    return CivilDate{static_cast<int>(later.year()), static_cast<int>(unsigned(later.month())),
                     static_cast<int>(unsigned(later.day()))};
}

bool worksheet_date(const CivilDate& date) { return date.year >= 1900 && date.year <= 2099; }

bool worksheet_moment(double host_seconds) {
    const double day = std::floor(host_seconds / 86400);
    return day >= static_cast<double>(host_days(CivilDate{1900, 1, 1})) &&
           day <= static_cast<double>(host_days(CivilDate{2099, 12, 31}));
}

}  // namespace wk3export
