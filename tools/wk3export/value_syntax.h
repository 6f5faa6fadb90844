// The value forms the CSV reader recognises in a column: numbers as people
// write them, missing values, dates in a chosen order, times and datetimes.
// Surrounding blanks are ignored. Nothing here allocates.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/wk3export/byte_scan.h"
#include "tools/wk3export/calendar.h"

namespace wk3export {

// The text without the blanks and tabs around it, which no value form counts.
inline std::string_view blanks_trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// A decimal number: optional sign, digits with an optional point, optional exponent.
std::optional<double> parse_number(std::string_view text);

// A zero followed by a digit at the start, after an optional sign ("007",
// "-01"): an identifier's form, while "0", "0.5" and "-0.25" are not.
// Blanks before it are passed over (those after it cannot matter). Inline,
// as the survey asks it of every number.
inline bool leading_zero(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return text.size() >= 2 && text[0] == '0' && static_cast<unsigned char>(text[1] - '0') <= 9;
}

// An integer (an optional sign, digits) of more than 15 significant digits
// whose value a double does not hold exactly: a key, not a measurement.
bool inexact_integer(std::string_view text);

// How a number was written.
enum class NumberStyle {
    plain,     // 1234.5, 1e3
    grouped,   // 1,234.5: thousands separated
    percent,   // 12.5%, its value 0.125
    currency,  // $1,234.50, -$5.00, ($5.00)
};

struct WrittenNumber {
    double value = 0;
    NumberStyle style = NumberStyle::plain;
    int decimals = 0;  // digits after the decimal separator
};

// Which character separates the decimals; the other of '.' and ',' groups thousands.
enum class DecimalSeparator { point, comma };

// A number in any of the styles above. Thousands come in groups of three
// after a first group of one to three digits not starting with 0; an exponent
// only in the plain style; percent and currency do not combine.
std::optional<WrittenNumber> parse_written_number(
    std::string_view text, DecimalSeparator decimal = DecimalSeparator::point);
// The same for telling a column's form: the value is left 0 where only a
// conversion would give it (a plain number without exponent, short enough to
// be finite), so the form is known without converting.
std::optional<WrittenNumber> written_number_form(
    std::string_view text, DecimalSeparator decimal = DecimalSeparator::point);

// Up to 16 bytes of digits with at most one point, read as two words and
// tested byte by byte at once, without a branch on the bytes: the short
// form's test, shared by its decimals and its value below.
struct BareWords {
    std::uint64_t lo, hi;  // the bytes, the first in the lowest byte of lo
    int point;             // the place of the point, or -1
};
// p[0, n), n of 1 to 16, into `words`; false when a byte is neither a digit
// nor the one point.
inline bool read_bare_words(const char* p, std::size_t n, BareWords& words) {
    namespace wb = word_bytes;
    const std::uint64_t lo = wb::load(p, n < 8 ? n : 8);
    const std::uint64_t hi = n > 8 ? wb::load(p + n - 8, 8) >> (8 * (16 - n)) : 0;
    const std::uint64_t in_lo = wb::first(n), in_hi = wb::first(n > 8 ? n - 8 : 0);
    const std::uint64_t points_lo = wb::equal(lo, '.') & in_lo;
    const std::uint64_t points_hi = wb::equal(hi, '.') & in_hi;
    const std::uint64_t others =
        (wb::non_digits(lo) & in_lo & ~points_lo) | (wb::non_digits(hi) & in_hi & ~points_hi);
    // No other byte, and no second point: none in a word after one, nor one in each.
    if (others != 0 || (points_lo & (points_lo - 1)) != 0 || (points_hi & (points_hi - 1)) != 0 ||
        (points_lo != 0 && points_hi != 0))
        return false;
    words.lo = lo;
    words.hi = hi;
    words.point = points_lo != 0   ? std::countr_zero(points_lo) / 8
                  : points_hi != 0 ? 8 + std::countr_zero(points_hi) / 8
                                   : -1;
    return true;
}

// The common form in one scan: digits with an optional minus and point, no
// blank, group or exponent. Its digits after the point, as written_number_form
// would count them (its style is plain); -1 for anything else, which
// written_number_form may still read. A plain value rather than an optional,
// and inline, for the survey asks it of every cell.
inline int bare_number_decimals(std::string_view text) {
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    const char* const p = text.data() + first;
    const std::size_t n = text.size() - first;
    if (n == 0 || static_cast<unsigned char>(p[0] - '0') > 9) return -1;
    if (n <= 16) {
        BareWords words;
        if (!read_bare_words(p, n, words)) return -1;
        return words.point < 0 ? 0 : static_cast<int>(n) - words.point - 1;
    }
    if (text.size() > 300) return -1;
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    const char* q = p;
    const char* const end = p + n;
    while (q != end && digit(*q)) ++q;
    if (q == end) return 0;
    if (*q != '.') return -1;
    const char* const decimals = ++q;
    while (q != end && digit(*q)) ++q;
    return q == end ? static_cast<int>(q - decimals) : -1;
}
// The same form's value, as parse_any_currency_number reads it: false, with
// `value` untouched, for what is not that form or not finite.
bool bare_number_value(std::string_view text, double& value);

// What --type COL=N reads: a written number, or one with another currency
// symbol (U+00A2 to U+00A5, U+20A0 to U+20CF) before it (after a sign) or
// after it (a blank between allowed): "€5", "-£3.50", "12,50 €".
std::optional<double> parse_any_currency_number(std::string_view text,
                                                DecimalSeparator decimal = DecimalSeparator::point);

// The order of day, month and year in dates that are not ISO 8601.
enum class DateOrder { ymd, dmy, mdy };

// A two-digit year is the year ending in those digits among the hundred from
// the pivot: by default 00-29 are 2000-2029 and 30-99 are 1930-1999.
constexpr int default_century_pivot = 1930;

// How dates are read: the order of numeric dates, and the pivot.
struct DateForms {
    constexpr DateForms(DateOrder o = DateOrder::ymd, int pivot = default_century_pivot)
        : order(o), century_pivot(pivot) {}
    DateOrder order;
    int century_pivot;
};

// In every order: YYYY-MM-DD; the year first with '-', '/' or '.' and a one-
// or two-digit month and day (2015/1/31, 2015.01.31); English month names,
// abbreviated or full, any case: D Mon YYYY, D-Mon-YYYY, Mon D YYYY,
// Mon D, YYYY (two-digit years too: 31-Dec-24). For dmy also D.M.YYYY or
// D/M/YYYY (one- or two-digit day and month), for mdy M/D/YYYY or M.D.YYYY,
// and both with a two-digit year. The day must exist.
std::optional<CivilDate> parse_date(std::string_view text, DateForms forms = {});

// Has the form parse_date reads, whether or not the day exists (2024-02-30).
bool date_shaped(std::string_view text, DateForms forms = {});

// A date or datetime parse_date or parse_datetime reads, with a two-digit year.
bool two_digit_year(std::string_view text, DateForms forms = {});

// H:MM[:SS[.fff]], hours 0 to 23, or with AM or PM (any case, a blank
// before it optional), hours 1 to 12; seconds of the day.
std::optional<double> parse_time(std::string_view text);

// A date (as parse_date) then 'T' (ISO dates only) or a blank, then a time
// (as parse_time); an ISO date's time may end in Z or an offset (+HH:MM,
// +HHMM, +HH, or with -), and is then converted to UTC.
std::optional<CivilDateTime> parse_datetime(std::string_view text, DateForms forms = {});

// Has the form parse_datetime reads, whether or not the day exists.
bool datetime_shaped(std::string_view text, DateForms forms = {});

}  // namespace wk3export
