/*
 * Reads numbers, dates, times and datetimes from the text of a field. The take_ helpers each read
 * one piece from the front of a view and shorten it only when they succeed, so take_date() can try
 * one form after another on the same text. The public functions trim blanks, run these helpers and
 * demand that nothing is left over, except two_digit_year(), which looks at the date alone.
 * Numbers go first through a plain syntax check, then through a slower path that handles groups,
 * currency, percent and parentheses by rewriting the digits into NumberText.
 */
#include "tools/wk3export/inference/value_syntax.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tools/wk3export/inference/bare_number.h"
#include "tools/wk3export/inference/date_parts.h"

namespace wk3export {
namespace {

using date_parts::take_digits;
using date_parts::take_month_name;

bool digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool take(std::string_view& t, char c) {
    if (t.empty() || t.front() != c) return false;
    t.remove_prefix(1);
    return true;
}

// A start at or past the end of t gives 0, so callers may pass the place after a final separator.
std::size_t digit_run(std::string_view t, std::size_t at) {
    std::size_t n = 0;
    while (at + n < t.size() && digit(t[at + n])) ++n;
    return n;
}

// Checks the form only, not the range. The mantissa counts digits on both sides of the point, so
// "5." and ".5" pass while "." and "1e" do not.
bool number_syntax(std::string_view t) {
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = 0;
    while (i < n && digit(t[i])) ++i, ++mantissa;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && digit(t[i])) ++i, ++mantissa;
    }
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

// The digits of a number rewritten for from_chars: no group separators, a
// point for the decimals. Longer numbers than this are not written by people.
class NumberText {
public:
    // An overflow is remembered instead of cutting the text short, so that value() gives nothing
    // rather than a wrong number.
    void add(char c) {
        if (size_ == sizeof text_)
            overflow_ = true;
        else
            text_[size_++] = c;
    }
    std::optional<double> value() const {
        if (overflow_) return std::nullopt;
        return finite_value(text_, text_ + size_);
    }

private:
    char text_[128];
    std::size_t size_ = 0;
    bool overflow_ = false;
};

// Digits, thousands groups, decimals and (plain only) an exponent: the body
// of a written number after its sign and currency symbol.
bool number_body(std::string_view t, char point, char group, bool exponent_allowed, NumberText& out,
                 WrittenNumber& number) {
    std::size_t i = 0, n = t.size();
    std::size_t first = digit_run(t, 0);
    for (std::size_t k = 0; k < first; ++k) out.add(t[k]);
    i = first;
    if (i < n && t[i] == group) {
        // The first group has one to three digits and no leading zero: 1,234 is grouped, but 0,123
        // and 1234,567 are refused.
        if (first < 1 || first > 3 || t[0] == '0') return false;
        while (i < n && t[i] == group) {
            // Exactly three digits must follow each separator, so neither 1,23 nor 1,2345 passes.
            // This also guarantees that the copy below stays inside t.
            if (digit_run(t, i + 1) != 3) return false;
            for (std::size_t k = i + 1; k < i + 4; ++k) out.add(t[k]);
            i += 4;
        }
        number.style = NumberStyle::grouped;
    }
    std::size_t decimals = 0;
    if (i < n && t[i] == point) {
        decimals = digit_run(t, i + 1);
        out.add('.');
        for (std::size_t k = i + 1; k < i + 1 + decimals; ++k) out.add(t[k]);
        i += 1 + decimals;
    }
    // Needs a digit on at least one side of the point, which refuses an empty body and a lone
    // point.
    if (i == 0 || (first == 0 && decimals == 0)) return false;
    number.decimals = static_cast<int>(decimals);
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        // The style can only be plain or grouped at this stage; the caller sets percent and
        // currency after this function returns, and forbids their exponents through
        // exponent_allowed.
        if (!exponent_allowed || number.style == NumberStyle::grouped) return false;
        out.add('e');
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) out.add(t[i++]);
        std::size_t e = digit_run(t, i);
        if (e == 0) return false;
        for (std::size_t k = i; k < i + e; ++k) out.add(t[k]);
        i += e;
    }
    return i == n;
}

// An ISO date at the front of t, taken; the day unchecked.
std::optional<CivilDate> take_iso_date(std::string_view& t) {
    // All reading is done on a copy, and t is assigned at the very end, so a failure halfway
    // leaves the caller's text whole.
    std::string_view r = t;
    auto y = take_digits(r, 4, 4);
    if (!y || !take(r, '-')) return std::nullopt;
    auto m = take_digits(r, 2, 2);
    if (!m || !take(r, '-')) return std::nullopt;
    auto d = take_digits(r, 2, 2);
    // A further digit means this was not the day's end: 2024-01-155 is no date.
    if (!d || (!r.empty() && digit(r.front()))) return std::nullopt;
    t = r;
    return CivilDate{*y, *m, *d};
}

// A year of four digits, or of two read with the pivot, at the front of t.
std::optional<int> take_year(std::string_view& t, int pivot, bool& two_digits) {
    std::string_view r = t;
    auto y = take_digits(r, 2, 4);
    // The difference in length tells how many digits were taken. Three are refused, and so is a
    // fifth digit after four.
    if (!y || t.size() - r.size() == 3 || (!r.empty() && digit(r.front()))) return std::nullopt;
    two_digits = t.size() - r.size() == 2;
    // With the pivot 1930, 24 becomes 1930 + 94 = 2024 and 30 becomes 1930.
    if (two_digits) *y = date_parts::year_of_two_digits(*y, pivot);
    t = r;
    return y;
}

// D.M.YYYY, D/M/YYYY and the like at the front of t, taken; the day unchecked.
std::optional<CivilDate> take_ordered_date(std::string_view& t, DateForms forms, bool& two_digits) {
    std::string_view r = t;
    auto a = take_digits(r, 1, 2);
    if (!a || r.empty() || (r.front() != '.' && r.front() != '/')) return std::nullopt;
    char separator = r.front();
    r.remove_prefix(1);
    auto b = take_digits(r, 1, 2);
    // Both separators must be the same, so 3.4/2024 is refused.
    if (!b || !take(r, separator)) return std::nullopt;
    auto y = take_year(r, forms.century_pivot, two_digits);
    if (!y) return std::nullopt;
    t = r;
    // 3/4/2024 is 3 April for dmy and 4 March otherwise. take_date() does not come here for ymd.
    return forms.order == DateOrder::dmy ? CivilDate{*y, *b, *a} : CivilDate{*y, *a, *b};
}

// YYYY/M/D, YYYY.M.D, YYYY-M-D (one or two digits) at the front of t, taken.
std::optional<CivilDate> take_year_first_date(std::string_view& t) {
    std::string_view r = t;
    auto y = take_digits(r, 4, 4);
    if (!y || r.empty() || (r.front() != '-' && r.front() != '/' && r.front() != '.'))
        return std::nullopt;
    const char separator = r.front();
    r.remove_prefix(1);
    auto m = take_digits(r, 1, 2);
    if (!m || !take(r, separator)) return std::nullopt;
    auto d = take_digits(r, 1, 2);
    if (!d || (!r.empty() && digit(r.front()))) return std::nullopt;
    t = r;
    return CivilDate{*y, *m, *d};
}

// D Mon YYYY, D-Mon-YYYY, Mon D YYYY or Mon D, YYYY at the front of t, taken.
std::optional<CivilDate> take_named_month_date(std::string_view& t, int pivot, bool& two_digits) {
    std::string_view r = t;
    // The first character picks the form: a digit means the day leads, anything else must be a
    // month's name.
    if (!r.empty() && digit(r.front())) {
        auto d = take_digits(r, 1, 2);
        if (!d || r.empty() || (r.front() != '-' && r.front() != ' ')) return std::nullopt;
        const char separator = r.front();
        r.remove_prefix(1);
        auto m = take_month_name(r);
        if (!m || !take(r, separator)) return std::nullopt;
        auto y = take_year(r, pivot, two_digits);
        if (!y) return std::nullopt;
        t = r;
        return CivilDate{*y, *m, *d};
    }
    auto m = take_month_name(r);
    if (!m || !take(r, ' ')) return std::nullopt;
    auto d = take_digits(r, 1, 2);
    if (!d) return std::nullopt;
    // The comma is optional, so the result is ignored; the blank after it is required either way.
    take(r, ',');
    if (!take(r, ' ')) return std::nullopt;
    auto y = take_year(r, pivot, two_digits);
    if (!y) return std::nullopt;
    t = r;
    return CivilDate{*y, *m, *d};
}

// A date with what the later steps need to know of its form: iso opens the way to a T and a zone
// in datetime_parts(), two_digit_year is what two_digit_year() reports.
struct TakenDate {
    CivilDate date;
    bool iso = false;
    bool two_digit_year = false;
};

std::optional<TakenDate> take_date(std::string_view& t, DateForms forms) {
    // ISO must be tried first. The year-first form below accepts 2024-01-05 too, but would not
    // mark it as iso, and a T or a zone after it would then be refused.
    if (auto iso = take_iso_date(t)) return TakenDate{*iso, true};
    if (t.empty()) return std::nullopt;
    if (digit(t.front()))
        if (auto year_first = take_year_first_date(t)) return TakenDate{*year_first, false};
    bool two_digits = false;
    if (auto named = take_named_month_date(t, forms.century_pivot, two_digits))
        return TakenDate{*named, false, two_digits};
    // With the order ymd, 3/4/2024 is ambiguous and therefore no date.
    if (forms.order == DateOrder::ymd) return std::nullopt;
    if (auto other = take_ordered_date(t, forms, two_digits))
        return TakenDate{*other, false, two_digits};
    return std::nullopt;
}

// "am" or "pm" in any case, ending the text.
std::optional<bool> meridiem_pm(std::string_view t) {
    if (t.size() != 2 || lower(t[1]) != 'm') return std::nullopt;
    if (lower(t[0]) == 'a') return false;
    if (lower(t[0]) == 'p') return true;
    return std::nullopt;
}

// A time of day at the front of t, taken: up to the end of the time's
// digits, and an AM or PM that ends the text.
std::optional<double> take_time(std::string_view& t) {
    std::string_view r = t;
    auto h = take_digits(r, 1, 2);
    if (!h || !take(r, ':')) return std::nullopt;
    auto m = take_digits(r, 2, 2);
    if (!m || *m > 59) return std::nullopt;
    double seconds = *m * 60.0;
    if (take(r, ':')) {
        auto s = take_digits(r, 2, 2);
        // Seconds stop at 59, so a leap second written as 60 is not a time.
        if (!s || *s > 59) return std::nullopt;
        seconds += *s;
        if (take(r, '.')) {
            std::size_t n = digit_run(r, 0);
            if (n == 0) return std::nullopt;
            double fraction = 0, scale = 0.1;
            for (std::size_t i = 0; i < n; ++i, scale /= 10) fraction += (r[i] - '0') * scale;
            seconds += fraction;
            r.remove_prefix(n);
        }
    }
    if (!r.empty() && digit(r.front())) return std::nullopt;
    // The blank is dropped from a second copy, so it counts as taken only when AM or PM follows.
    // Otherwise it stays in t, and the caller refuses the leftover.
    std::string_view after = r;
    take(after, ' ');
    if (auto pm = meridiem_pm(after)) {
        if (*h < 1 || *h > 12) return std::nullopt;
        // 9:30 PM gives 9 % 12 + 12 = 21, so 75600 + 1800 = 77400 seconds; 12:15 AM gives hour 0
        // and 900 seconds.
        int hour = *h % 12 + (*pm ? 12 : 0);
        t = {};
        return hour * 3600.0 + seconds;
    }
    if (*h > 23) return std::nullopt;
    t = r;
    return *h * 3600.0 + seconds;
}

// Z, +HH:MM, +HHMM or +HH (or with -) ending the text: seconds east of UTC.
std::optional<int> zone_offset(std::string_view t) {
    const auto offset = date_parts::take_zone_offset(t);
    return t.empty() ? offset : std::nullopt;
}

struct DatetimeParts {
    CivilDate date;
    double seconds = 0;
    int offset = 0;  // seconds east of UTC
};

// Leaves the day unchecked and the offset unapplied: datetime_shaped() wants the form alone, and
// parse_datetime() does the rest.
std::optional<DatetimeParts> datetime_parts(std::string_view text, DateForms forms) {
    std::string_view t = blanks_trimmed(text);
    auto date = take_date(t, forms);
    // A date with nothing after it is not a datetime.
    if (!date || t.empty()) return std::nullopt;
    if (!(t.front() == ' ' || (date->iso && (t.front() == 'T' || t.front() == 't'))))
        return std::nullopt;
    t.remove_prefix(1);
    auto seconds = take_time(t);
    if (!seconds) return std::nullopt;
    int offset = 0;
    if (!t.empty()) {
        // A zone is read only after an ISO date; after other dates any text left behind the time
        // refuses the whole.
        auto zone = date->iso ? zone_offset(t) : std::nullopt;
        if (!zone) return std::nullopt;
        offset = *zone;
    }
    return DatetimeParts{date->date, *seconds, offset};
}

}  // namespace

// Tells whether an integer would change when stored as a double. 9007199254740993 is 2^53 + 1,
// which a double rounds to 9007199254740992, so the digits differ and the answer is true. Integers
// of up to 15 digits all fit exactly.
bool inexact_integer(std::string_view text) {
    // More than 15 digits; most texts are told apart at their first byte.
    if (text.size() <= 15) return false;
    const char first = text.front();
    if (!digit(first) && first != '+' && first != '-' && first != ' ' && first != '\t')
        return false;
    std::string_view t = blanks_trimmed(text);
    // The sign and leading zeros go, because the digits are compared with to_chars output, which
    // has neither a plus nor leading zeros.
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    if (t.size() <= 15 || t.size() > 400) return false;
    for (char c : t)
        if (!digit(c)) return false;
    const auto v = finite_value(t.data(), t.data() + t.size());
    if (!v) return false;
    // The double's exact value in decimal, against the digits written.
    char exact[410];
    // The largest finite double has 309 digits before the point, so the buffer holds any value
    // that gets here.
    const auto [end, error] =
        std::to_chars(exact, exact + sizeof exact, *v, std::chars_format::fixed, 0);
    return error != std::errc() ||
           std::string_view(exact, static_cast<std::size_t>(end - exact)) != t;
}

std::optional<double> parse_number(std::string_view text) {
    std::string_view t = blanks_trimmed(text);
    if (!number_syntax(t)) return std::nullopt;
    // The syntax of from_chars has no leading plus. The text cannot be empty here, since
    // number_syntax() wants a digit.
    if (t.front() == '+') t.remove_prefix(1);
    return finite_value(t.data(), t.data() + t.size());
}

// Finds the style and decimals without always converting the digits, so the value in the result is
// not to be used: the first return sets it to 0 whatever was written.
std::optional<WrittenNumber> written_number_form(std::string_view text, DecimalSeparator decimal) {
    if (const FieldNumber n = read_field_number(text, decimal); n.decimals >= 0)
        return WrittenNumber{0, NumberStyle::plain, n.decimals};
    std::string_view t = blanks_trimmed(text);
    // Up to 300 characters without an exponent lie within 1e-300 and 1e300, or are 0.
    bool short_plain = decimal == DecimalSeparator::point && t.size() <= 300;
    for (std::size_t i = 0; short_plain && i < t.size(); ++i)
        short_plain = t[i] != 'e' && t[i] != 'E';
    // Texts with an exponent, a decimal comma or great length need the full reading, where a value
    // out of range can still refuse them.
    if (!short_plain || !number_syntax(t)) return parse_written_number(text, decimal);
    WrittenNumber number;
    std::size_t point = t.find('.');
    if (point != std::string_view::npos)
        number.decimals = static_cast<int>(digit_run(t, point + 1));
    return number;
}

std::optional<WrittenNumber> parse_written_number(std::string_view text, DecimalSeparator decimal) {
    std::string_view t = blanks_trimmed(text);
    WrittenNumber number;
    // The plain path is for a decimal point only. With a decimal comma, 1.234 is a grouped 1234
    // and must reach number_body().
    if (decimal == DecimalSeparator::point && number_syntax(t)) {
        std::string_view unsigned_text = t.front() == '+' ? t.substr(1) : t;
        auto value =
            finite_value(unsigned_text.data(), unsigned_text.data() + unsigned_text.size());
        if (!value) return std::nullopt;
        std::size_t point = t.find('.');
        number.value = *value;
        // The count stops at the first character that is no digit, so 1.5e3 has one decimal.
        if (point != std::string_view::npos)
            number.decimals = static_cast<int>(digit_run(t, point + 1));
        return number;
    }
    bool negative = false, currency = false;
    bool parenthesised = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    if (parenthesised) {
        t = t.substr(1, t.size() - 2);
        negative = true;
    } else if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (take(t, '$')) currency = true;
    // Parentheses mean a negative amount only around a currency: ($5.00) is -5, while (5) is no
    // number.
    if (parenthesised && !currency) return std::nullopt;
    // A % after a currency is left in place, and number_body() then refuses it.
    bool percent = !currency && !t.empty() && t.back() == '%';
    if (percent) {
        t.remove_suffix(1);
        if (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    }
    NumberText digits;
    if (negative) digits.add('-');
    // For a decimal comma the two characters swap roles: 1.234,5 is rewritten as 1234.5.
    char point = decimal == DecimalSeparator::point ? '.' : ',';
    char group = decimal == DecimalSeparator::point ? ',' : '.';
    if (!number_body(t, point, group, !currency && !percent, digits, number)) return std::nullopt;
    auto value = digits.value();
    if (!value) return std::nullopt;
    number.value = *value;
    // The value is divided but the decimals stay as written: 12.5 % gives 0.125 with one decimal.
    // The style set here or below replaces grouped, so $1,234 ends as currency.
    if (percent) {
        number.value /= 100;
        number.style = NumberStyle::percent;
    }
    if (currency) number.style = NumberStyle::currency;
    return number;
}

namespace {

// The length of the currency symbol at t[at], or 0.
std::size_t currency_symbol(std::string_view t, std::size_t at) {
    // Char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    if (at + 2 <= t.size() && byte(at) == 0xC2 && byte(at + 1) >= 0xA2 && byte(at + 1) <= 0xA5)
        return 2;
    // U+20A0 to U+20CF: E2 82 A0 to E2 83 8F.
    if (at + 3 <= t.size() && byte(at) == 0xE2 &&
        ((byte(at + 1) == 0x82 && byte(at + 2) >= 0xA0) ||
         (byte(at + 1) == 0x83 && byte(at + 2) <= 0x8F)))
        return 3;
    return 0;
}

}  // namespace

// Tries the ordinary forms first, then strips one currency symbol from the front or the end and
// reads the rest as a number. The sign goes before the symbol, so it is taken off here and applied
// at the end.
std::optional<double> parse_any_currency_number(std::string_view text, DecimalSeparator decimal) {
    if (const FieldNumber n = read_field_number(text, decimal); n.valued) return n.value;
    if (auto n = parse_written_number(text, decimal)) return n->value;
    std::string_view t = blanks_trimmed(text);
    bool negative = !t.empty() && t.front() == '-';
    std::string_view body = !t.empty() && (t.front() == '-' || t.front() == '+') ? t.substr(1) : t;
    if (std::size_t n = currency_symbol(body, 0)) {
        body.remove_prefix(n);
    } else {
        bool found = false;
        // The length returned must equal the length tried, or a two-byte symbol followed by
        // another byte would pass as a three-byte ending. The body must be longer than the symbol,
        // so that something is left to read.
        for (std::size_t length : {2u, 3u})
            if (body.size() > length && currency_symbol(body, body.size() - length) == length) {
                body.remove_suffix(length);
                found = true;
                break;
            }
        if (!found) return std::nullopt;
        if (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    }
    // Refuses a second sign, and a blank between the symbol and the digits, which
    // parse_written_number() would otherwise trim away.
    if (body.empty() || body.front() == '-' || body.front() == '+' || body.front() == ' ')
        return std::nullopt;
    auto n = parse_written_number(body, decimal);
    // Refuses a second mark on the same number, such as a percent sign or a $ beside the symbol
    // removed.
    if (!n || n->style == NumberStyle::percent || n->style == NumberStyle::currency)
        return std::nullopt;
    return negative ? -n->value : n->value;
}

std::optional<CivilDate> parse_date(std::string_view text, DateForms forms) {
    std::string_view t = blanks_trimmed(text);
    auto date = take_date(t, forms);
    if (!date || !t.empty() || !real_date(date->date)) return std::nullopt;
    return date->date;
}

// Form only: 2024-02-30 is date-shaped although parse_date() refuses it. take_date() must run
// before t.empty() is asked, since it shortens t.
bool date_shaped(std::string_view text, DateForms forms) {
    std::string_view t = blanks_trimmed(text);
    return take_date(t, forms) && t.empty();
}

// What follows the date is ignored, so this works for datetimes as well.
bool two_digit_year(std::string_view text, DateForms forms) {
    std::string_view t = blanks_trimmed(text);
    auto date = take_date(t, forms);
    return date && date->two_digit_year;
}

std::optional<double> parse_time(std::string_view text) {
    std::string_view t = blanks_trimmed(text);
    auto seconds = take_time(t);
    if (!seconds || !t.empty()) return std::nullopt;
    return seconds;
}

std::optional<CivilDateTime> parse_datetime(std::string_view text, DateForms forms) {
    auto parts = datetime_parts(text, forms);
    if (!parts || !real_date(parts->date)) return std::nullopt;
    double utc = parts->seconds - parts->offset;
    // floor, not a plain cast, because utc can be negative: 01:00 at +02:00 is -3600, which must
    // give a shift of -1 and 82800 seconds of the day before. A cast would give 0 and leave
    // negative seconds.
    long day_shift = static_cast<long>(std::floor(utc / 86400.0));
    CivilDateTime moment{parts->date, utc - static_cast<double>(day_shift) * 86400.0};
    if (day_shift != 0) moment.date = days_later(parts->date, day_shift);
    return moment;
}

// Accepts days that do not exist, as date_shaped() does.
bool datetime_shaped(std::string_view text, DateForms forms) {
    return datetime_parts(text, forms).has_value();
}

}  // namespace wk3export
