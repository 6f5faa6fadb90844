// The value forms the CSV reader recognises in a column: numbers as people
// write them, missing values, dates in a chosen order, times and datetimes.
// Surrounding blanks are ignored. Nothing here allocates.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/calendar/calendar.h"
#include "core/formats/number_style.h"
#include "tools/wk3export/inference/field_number.h"
#include "tools/wk3export/inference/value_forms.h"
#include "tools/wk3export/input/csv_reader.h"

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

struct WrittenNumber {
    double value = 0;
    NumberStyle style = NumberStyle::plain;
    int decimals = 0;  // digits after the decimal separator
};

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

// The one entry for a field read as a number at once, for the form most
// fields have: digits with an optional minus and point. Its decimals are what
// written_number_form gives of it, its value what parse_any_currency_number
// gives; for any other text, or with a comma for the decimals, decimals -1
// and no value, and those two read it in full.
FieldNumber read_field_number(std::string_view text, DecimalSeparator decimal);
// The same of each of fields[0, count), into numbers[0, count): one call for
// a record's fields, not one a field. `readable`: bytes the caller holds
// (a record's raw bytes), read past a text's end where it stands in them.
void read_field_numbers(const FieldView* fields, std::size_t count, DecimalSeparator decimal,
                        FieldNumber* numbers, std::string_view readable = {});

// What --type COL=N reads: a written number, or one with another currency
// symbol (U+00A2 to U+00A5, U+20A0 to U+20CF) before it (after a sign) or
// after it (a blank between allowed): "€5", "-£3.50", "12,50 €".
std::optional<double> parse_any_currency_number(std::string_view text,
                                                DecimalSeparator decimal = DecimalSeparator::point);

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
