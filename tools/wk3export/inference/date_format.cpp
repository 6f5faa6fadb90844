#include "tools/wk3export/inference/date_format.h"

#include <cmath>
#include <iterator>

#include "tools/wk3export/inference/date_parts.h"
#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

using date_parts::take_digits;
using date_parts::take_month_name;

// The directives, and the field each reads (the same digit, the same field).
constexpr std::string_view fields = "YymbBdejHIMSfpz";
constexpr std::string_view field_index = "001112234456789";
constexpr std::size_t field_count = 10;
static_assert(fields.size() == field_index.size());

// The pieces as moment() collects them. A -1 means the format did not name the piece, which the
// checks after the loop must tell apart from a 0 that was read.
struct Fields {
    int year = -1, month = -1, day = -1, yday = -1;
    int hour = 0, minute = 0;
    double second = 0;
    int meridiem = -1;  // 0 am, 1 pm
    bool twelve_hour = false;
    int offset = 0;
};

// Days before the first of each month in a common year.
constexpr int month_starts[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

DateFormat::DateFormat(std::string format, int century_pivot)
    : format_(std::move(format)), pivot_(century_pivot) {
    bool date = false, time = false;
    char field_of[field_count] = {};  // the directive that gave each field
    auto literal = [&](char c) { steps_.push_back(Step{Read::literal, c}); };
    for (std::size_t i = 0; i < format_.size(); ++i) {
        if (format_[i] != '%') {
            literal(format_[i]);
            continue;
        }
        if (++i == format_.size()) throw std::invalid_argument("the format ends in a lone %");
        const char d = format_[i];
        if (d == '%') {
            literal('%');
            continue;
        }
        // A field read twice would keep one reading, or add them, without a word.
        if (const std::size_t field = fields.find(d); field != std::string_view::npos) {
            const char before = field_of[field_index[field] - '0'];
            if (before == d)
                throw std::invalid_argument(std::string("%") + d +
                                            " appears twice: each directive reads its field once");
            if (before != 0)
                throw std::invalid_argument(std::string("%") + before + " and %" + d +
                                            " read the same field: keep one of them");
            field_of[field_index[field] - '0'] = d;
        }
        // The directives of dates, then those of times, and what each reads.
        constexpr std::string_view directives = "YymdebBjHIMSfpz";
        constexpr std::size_t date_directives = 8;
        constexpr Read reads[] = {Read::year,        Read::two_digit_year, Read::month,
                                  Read::day,         Read::blank_day,      Read::month_name,
                                  Read::month_name,  Read::day_of_year,    Read::hour,
                                  Read::twelve_hour, Read::minute,         Read::second,
                                  Read::fraction,    Read::meridiem,       Read::zone};
        static_assert(std::size(reads) == directives.size());
        const std::size_t at = directives.find(d);
        if (at == std::string_view::npos)
            throw std::invalid_argument(std::string("unknown directive %") + d +
                                        " (the directives: %Y %y %m %d %e %b %B %j %H %I %M %S "
                                        "%f %p %z %%)");
        (at < date_directives ? date : time) = true;
        steps_.push_back(Step{reads[at]});
    }
    if (!date && !time) throw std::invalid_argument("no directive: give at least one, like %Y");
    type_ = date && time ? ColumnType::datetime : date ? ColumnType::date : ColumnType::time;
}

std::optional<CivilDateTime> DateFormat::moment(std::string_view text) const {
    std::string_view t = blanks_trimmed(text);
    Fields f;
    for (const Step& step : steps_) {
        std::optional<int> v;
        switch (step.read) {
            case Read::literal:
                if (t.empty() || t.front() != step.literal) return std::nullopt;
                t.remove_prefix(1);
                continue;
            case Read::year:
                v = take_digits(t, 4, 4);
                f.year = v.value_or(0);
                break;
            case Read::two_digit_year:
                v = take_digits(t, 2, 2);
                if (v) f.year = date_parts::year_of_two_digits(*v, pivot_);
                break;
            case Read::month:
                v = take_digits(t, 1, 2);
                f.month = v.value_or(0);
                break;
            case Read::blank_day:
                if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
                [[fallthrough]];
            case Read::day:
                v = take_digits(t, 1, 2);
                f.day = v.value_or(0);
                break;
            case Read::month_name:
                v = take_month_name(t);
                f.month = v.value_or(0);
                break;
            case Read::day_of_year:
                v = take_digits(t, 1, 3);
                f.yday = v.value_or(0);
                break;
            case Read::hour:
                v = take_digits(t, 1, 2);
                f.hour = v.value_or(0);
                break;
            case Read::twelve_hour:
                v = take_digits(t, 1, 2);
                f.hour = v.value_or(0);
                f.twelve_hour = true;
                break;
            case Read::minute:
                v = take_digits(t, 1, 2);
                f.minute = v.value_or(0);
                break;
            case Read::second:
                v = take_digits(t, 1, 2);
                f.second += v.value_or(0);
                break;
            case Read::fraction: {
                std::size_t n = 0;
                double fraction = 0, scale = 0.1;
                for (; n < t.size() && digit(t[n]); ++n, scale /= 10)
                    fraction += (t[n] - '0') * scale;
                if (n == 0) return std::nullopt;
                t.remove_prefix(n);
                f.second += fraction;
                v = 0;
                break;
            }
            case Read::meridiem:
                if (t.size() >= 2 && lower(t[1]) == 'm' &&
                    (lower(t[0]) == 'a' || lower(t[0]) == 'p')) {
                    f.meridiem = lower(t[0]) == 'p';
                    t.remove_prefix(2);
                    v = 0;
                }
                break;
            case Read::zone: {
                const auto offset = date_parts::take_zone_offset(t);
                f.offset = offset.value_or(0);
                v = offset;
                break;
            }
        }
        if (!v) return std::nullopt;
    }
    if (!t.empty()) return std::nullopt;
    if (f.twelve_hour) {
        if (f.hour < 1 || f.hour > 12) return std::nullopt;
        f.hour = f.hour % 12 + (f.meridiem == 1 ? 12 : 0);
    } else if (f.meridiem >= 0) {
        return std::nullopt;  // AM or PM with a 24-hour %H
    }
    if (f.hour > 23 || f.minute > 59 || f.second >= 60) return std::nullopt;
    CivilDateTime m;
    m.seconds = f.hour * 3600.0 + f.minute * 60.0 + f.second - f.offset;
    if (type_ == ColumnType::time) {
        m.seconds -= std::floor(m.seconds / 86400.0) * 86400.0;
        return m;
    }
    if (f.year < 0) return std::nullopt;
    if (f.yday >= 0) {
        const bool leap = leap_year(f.year);
        if (f.month >= 0 || f.day >= 0 || f.yday < 1 || f.yday > (leap ? 366 : 365))
            return std::nullopt;
        int month = 11;
        auto start = [&](int k) { return month_starts[k] + (k >= 2 && leap ? 1 : 0); };
        while (start(month) >= f.yday) --month;
        m.date = CivilDate{f.year, month + 1, f.yday - start(month)};
    } else {
        if (f.month < 0) return std::nullopt;
        m.date = CivilDate{f.year, f.month, f.day < 0 ? 1 : f.day};
    }
    if (!real_date(m.date)) return std::nullopt;
    const long shift = static_cast<long>(std::floor(m.seconds / 86400.0));
    if (shift != 0) {
        m.date = days_later(m.date, shift);
        m.seconds -= static_cast<double>(shift) * 86400.0;
    }
    return m;
}

std::optional<double> DateFormat::value(std::string_view text) const {
    const auto m = moment(text);
    if (!m) return std::nullopt;
    if (type_ == ColumnType::time) return m->seconds;
    if (type_ == ColumnType::date) return static_cast<double>(host_days(m->date));
    return host_seconds(*m);
}

}  // namespace wk3export
