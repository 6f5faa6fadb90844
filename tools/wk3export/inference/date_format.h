// A date, time or datetime form the user names (--date-format): literal text
// and the directives %Y (four-digit year), %y (two-digit year, read with the
// pivot), %m, %d, %e (one- or two-digit month and day, %e with a blank
// before it allowed), %b and %B (an English month name, abbreviated or
// full, any case), %j (day of the year), %H, %I (hours 0-23, 1-12), %M, %S,
// %f (digits of a fraction of a second), %p (AM or PM), %z (Z, +HH:MM,
// +HHMM or +HH) and %%. Surrounding blanks of a value are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar/calendar.h"
#include "tools/wk3export/inference/column_inference.h"

namespace wk3export {

class DateFormat {
public:
    // Throws std::invalid_argument naming an unknown or incomplete directive.
    DateFormat(std::string format, int century_pivot);

    const std::string& text() const { return format_; }
    // Date, time or datetime: what the directives name.
    ColumnType type() const { return type_; }

    // The host's value of `text` in this form (days, seconds, or seconds
    // from 1960), the moment converted to UTC by %z; none when it does not
    // match or names no real day.
    std::optional<double> value(std::string_view text) const;
    // The civil date a matching value names (of a time: none), for the
    // worksheet's range.
    std::optional<CivilDateTime> moment(std::string_view text) const;

private:
    std::string format_;
    int pivot_;
    ColumnType type_ = ColumnType::date;
    // The format read once into what a value is read by, in order, so that
    // a column's values need not read it again each.
    enum class Read : std::uint8_t {
        literal,
        year,
        two_digit_year,
        month,
        day,
        blank_day,  // %e
        month_name,
        day_of_year,
        hour,
        twelve_hour,
        minute,
        second,
        fraction,
        meridiem,
        zone,
    };
    struct Step {
        Read read;
        char literal = 0;  // the byte a literal step wants
    };
    std::vector<Step> steps_;
};

}  // namespace wk3export
