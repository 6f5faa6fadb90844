#include "core/reading/serial_text.h"

#include <cmath>
#include <cstdio>

#include "core/formats/format_table.h"

namespace wk3dump {
namespace {

constexpr std::int64_t ms_per_day = 86'400'000;
constexpr std::int64_t last_serial = 2'958'465;  // 9999-12-31
constexpr std::int64_t missing_leap_day = 60;    // the 1900-02-29 the count holds

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian).
Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// 1899-12-31 is day 0 of the count up to the missing leap day, 1899-12-30 after it.
constexpr std::int64_t day0_before = -25568;  // 1899-12-31 in days from 1970-01-01
constexpr std::int64_t day0_after = -25569;   // 1899-12-30

std::string date_text(std::optional<std::int64_t> days_since_1970) {
    if (!days_since_1970) return "1900-02-29";
    Civil c = civil_from_days(*days_since_1970);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                  c.day);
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
    if (serial < 1 || serial >= static_cast<double>(last_serial + 1)) return std::nullopt;
    // Whole milliseconds, so that a time of day stored in binary reads as typed.
    const auto total = static_cast<std::int64_t>(std::llround(serial * ms_per_day));
    const std::int64_t day = total / ms_per_day;
    SerialMoment moment;
    moment.kind = kind;
    moment.ms_of_day = total % ms_per_day;
    if (kind == FormatKind::date && day > last_serial) return std::nullopt;
    if (day != missing_leap_day)
        moment.days_since_1970 = day + (day < missing_leap_day ? day0_before : day0_after);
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
