/*
 * Decides whether a field's text is missing, a number, a date, a time or a datetime, and gives its
 * value. Each public function trims the text and then needs the whole of what is left to match; a
 * mismatch gives an empty optional, not an error. The date and time readers work at fixed offsets,
 * and parse_datetime joins the two.
 */
#include "tools/wk3export/value_syntax.h"

#include <charconv>
#include <cmath>

namespace wk3export {
namespace {

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Exactly n digits at t[at...].
std::optional<int> digits(std::string_view t, std::size_t at, std::size_t n) {
    // Callers rely on this bound: a result proves that the text reaches at + n, so they may index
    // below that.
    if (at + n > t.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!digit(t[i])) return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

bool number_syntax(std::string_view t) {
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = 0;
    while (i < n && digit(t[i])) ++i, ++mantissa;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && digit(t[i])) ++i, ++mantissa;
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
    if (mantissa == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && digit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

std::optional<CivilDate> date_at_start(std::string_view t) {
    auto y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    // The digits are tested first, for d being present proves ten characters and makes t[4] and
    // t[7] readable.
    if (!y || !m || !d || t[4] != '-' || t[7] != '-') return std::nullopt;
    CivilDate date{*y, *m, *d};
    if (!real_date(date)) return std::nullopt;
    return date;
}

// "13:45:30.25" gives 46800 + 2700 + 30 + 0.25 = 49530.25. 24:00 and a second of 60 are refused.
std::optional<double> time_of_day(std::string_view t) {
    auto h = digits(t, 0, 2), m = digits(t, 3, 2);
    if (!h || !m || t[2] != ':' || *h > 23 || *m > 59) return std::nullopt;
    double seconds = *h * 3600.0 + *m * 60.0;
    if (t.size() == 5) return seconds;
    auto s = digits(t, 6, 2);
    if (!s || t[5] != ':' || *s > 59) return std::nullopt;
    seconds += *s;
    if (t.size() == 8) return seconds;
    // A point with no digit after it is refused.
    if (t[8] != '.' || t.size() == 9) return std::nullopt;
    double fraction = 0, scale = 0.1;
    for (std::size_t i = 9; i < t.size(); ++i, scale /= 10) {
        if (!digit(t[i])) return std::nullopt;
        fraction += (t[i] - '0') * scale;
    }
    return seconds + fraction;
}

}  // namespace

bool is_missing(std::string_view text) {
    std::string_view t = trimmed(text);
    // A lone point counts as missing, like an empty or blank text.
    return t.empty() || t == ".";
}

std::optional<double> parse_number(std::string_view text) {
    std::string_view t = trimmed(text);
    // Keeps out "inf" and "nan", which from_chars would accept, and ensures that t is not empty
    // for front().
    if (!number_syntax(t)) return std::nullopt;
    // from_chars takes a minus but no plus.
    if (t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A value out of range, such as 1e999, is refused here.
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<CivilDate> parse_date(std::string_view text) {
    std::string_view t = trimmed(text);
    if (t.size() != 10) return std::nullopt;
    return date_at_start(t);
}

std::optional<double> parse_time(std::string_view text) {
    std::string_view t = trimmed(text);
    if (t.size() < 5) return std::nullopt;
    return time_of_day(t);
}

std::optional<CivilDateTime> parse_datetime(std::string_view text) {
    std::string_view t = trimmed(text);
    // 16 is ten characters of date, the separator and the shortest time, HH:MM.
    if (t.size() < 16 || (t[10] != 'T' && t[10] != ' ')) return std::nullopt;
    auto date = date_at_start(t.substr(0, 10));
    auto seconds = time_of_day(t.substr(11));
    if (!date || !seconds) return std::nullopt;
    return CivilDateTime{*date, *seconds};
}

}  // namespace wk3export
