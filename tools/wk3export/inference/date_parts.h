// The pieces dates and times are read from, shared by the forms inference
// knows (value_syntax.h) and those a user names (date_format.h). Each takes
// what it reads from the front of the text, and nothing when it fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace wk3export::date_parts {

// From min to max digits.
std::optional<int> take_digits(std::string_view& t, std::size_t min, std::size_t max);

// An English month's name, abbreviated (Sept too) or full, any case, not
// followed by another letter: 1 to 12.
std::optional<int> take_month_name(std::string_view& t);

// Z, +HH:MM, +HHMM or +HH (or with -): seconds east of UTC.
std::optional<int> take_zone_offset(std::string_view& t);

// The year ending in the two digits `yy` among the hundred from `pivot`.
constexpr int year_of_two_digits(int yy, int pivot) {
    return pivot + ((yy - pivot % 100) % 100 + 100) % 100;
}

}  // namespace wk3export::date_parts
