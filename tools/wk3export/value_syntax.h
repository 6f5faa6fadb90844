// The value forms the CSV reader recognises in a column: numbers, missing
// values, ISO dates, times and datetimes. Surrounding blanks are ignored.
#pragma once

#include <optional>
#include <string_view>

#include "tools/wk3export/calendar.h"

namespace wk3export {

// Empty and "." stand for a missing value.
bool is_missing(std::string_view text);

// A decimal number: optional sign, digits with an optional point, optional exponent.
std::optional<double> parse_number(std::string_view text);

// YYYY-MM-DD naming a day that exists.
std::optional<CivilDate> parse_date(std::string_view text);

// HH:MM[:SS[.fff]], hours 00 to 23; seconds of the day.
std::optional<double> parse_time(std::string_view text);

// YYYY-MM-DD[T ]HH:MM[:SS[.fff]].
std::optional<CivilDateTime> parse_datetime(std::string_view text);

}  // namespace wk3export
