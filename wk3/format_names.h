// The display format names the engine takes for dates, times and datetimes,
// blank padded to 8. Names sharing a first character stand together: the
// engine's search relies on it.
#pragma once

#include <cstdint>

namespace wk3 {

struct format_entry {
    const char* padded;  // blank padded to 8
    std::uint8_t length;
};

inline constexpr format_entry wk3_date_formats[] = {
    {"DATE    ", 4}, {"DAY     ", 3}, {"DDMMYY  ", 6}, {"DOWNAME ", 7}, {"JULDAY  ", 6},
    {"JULIAN  ", 6}, {"MMDDYY  ", 6}, {"MMYY    ", 4}, {"MONNAME ", 7}, {"MONTH   ", 5},
    {"MONYY   ", 5}, {"NENGO   ", 5}, {"QTR     ", 3}, {"QTRR    ", 4}, {"WEEKDATE", 8},
    {"WEEKDATX", 8}, {"WEEKDAY ", 7}, {"WORDDATE", 8}, {"WORDDATX", 8}, {"YEAR    ", 4},
    {"YYMM    ", 4}, {"YYMMDD  ", 6}, {"YYMON   ", 5}, {"YYQ     ", 3}, {"YYQR    ", 4},
};
inline constexpr format_entry wk3_time_formats[] = {
    {"HHMM    ", 4},
    {"HOUR    ", 4},
    {"MMSS    ", 4},
    {"TIME    ", 4},
};
inline constexpr format_entry wk3_datetime_formats[] = {
    {"DATETIME", 8},
    {"TOD     ", 3},
};

}  // namespace wk3
