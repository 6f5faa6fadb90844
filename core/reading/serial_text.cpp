#include "core/reading/serial_text.h"

#include <cmath>
#include <cstdio>

#include "core/calendar/calendar.h"
#include "core/formats/format_table.h"

namespace wk3dump {
namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

// The last day read as a date: 9999-12-31.
std::int64_t last_serial() {
    static const std::int64_t last = wk3export::worksheet_serial_day({9999, 12, 31});
    return last;
}

std::string date_text(std::optional<std::int64_t> days_since_1970) {
    if (!days_since_1970) return "1900-02-29";
    const wk3export::CivilDate c = wk3export::date_since_1970(*days_since_1970);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::string time_text(std::int64_t ms) {
    const auto seconds = ms / 1000;
    char text[72];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    std::string out = text;
    if (ms % 1000 != 0) {
        std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(ms % 1000));
        out += text;
    }
    return out;
}

}  // namespace

FormatKind format_kind(std::uint8_t format_byte) {
    using wk3export::ColumnType;
    switch (wk3export::values_of_format_byte(format_byte)) {
        case ColumnType::date:
        case ColumnType::datetime: return FormatKind::date;
        case ColumnType::time: return FormatKind::time;
        case ColumnType::numeric:
        case ColumnType::character: break;
    }
    return FormatKind::plain;
}

std::optional<SerialMoment> serial_moment(double serial, std::uint8_t format_byte) {
    const FormatKind kind = format_kind(format_byte);
    if (kind == FormatKind::plain || !std::isfinite(serial)) return std::nullopt;
    if (serial < 1 || serial >= static_cast<double>(last_serial() + 1)) return std::nullopt;
    // Whole milliseconds, so that a time of day stored in binary reads as typed.
    const auto total = static_cast<std::int64_t>(std::llround(serial * ms_per_day));
    const std::int64_t day = total / ms_per_day;
    SerialMoment moment;
    moment.kind = kind;
    moment.ms_of_day = total % ms_per_day;
    if (kind == FormatKind::date && day > last_serial()) return std::nullopt;
    moment.days_since_1970 = wk3export::serial_days_since_1970(day);
    return moment;
}

std::optional<std::string> serial_text(double serial, std::uint8_t format_byte) {
    const std::optional<SerialMoment> m = serial_moment(serial, format_byte);
    if (!m) return std::nullopt;
    if (m->kind == FormatKind::time) return time_text(m->ms_of_day);
    if (m->ms_of_day == 0) return date_text(m->days_since_1970);
    return date_text(m->days_since_1970) + " " + time_text(m->ms_of_day);
}

}  // namespace wk3dump
