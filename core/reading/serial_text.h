// Numbers in the worksheet's date and time formats as ISO text. A serial's
// integer is the day (core/calendar/calendar.h), its fraction the time of
// day. Which format bytes are dates and which times is
// core/formats/format_table.h's to say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wk3dump {

enum class FormatKind { plain, date, time };

FormatKind format_kind(std::uint8_t format_byte);

// What a serial in a date or time format names, in whole milliseconds: the
// day as days from 1970-01-01 (for the 1900-02-29 the count holds, none) and
// the time of day.
struct SerialMoment {
    FormatKind kind = FormatKind::plain;
    std::optional<std::int64_t> days_since_1970;
    std::int64_t ms_of_day = 0;
};

// None for a plain format and for a serial outside 1900-01-01 to 9999-12-31.
std::optional<SerialMoment> serial_moment(double serial, std::uint8_t format_byte);

// A date format gives 2024-05-07, or 2024-05-07 17:42:00 when the value has a
// time of day; a time format gives 08:30:00 (the day is not shown). Seconds
// carry milliseconds when they have them (08:30:00.250). None for a plain
// format and for a serial outside 1900-01-01 to 9999-12-31.
std::optional<std::string> serial_text(double serial, std::uint8_t format_byte);

}  // namespace wk3dump
