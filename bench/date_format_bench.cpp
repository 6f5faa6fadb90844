// DateFormat::moment over a column of values, as pass one reads a column that
// --date-format names: one call per field, the format made once.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/wk3export/inference/date_format.h"

namespace {

constexpr std::size_t column_rows = 4096;
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Row i's value in the form of `format` (one of the benchmarks' below).
std::string value_of(const std::string& format, std::size_t i) {
    const int year = 1950 + static_cast<int>(i % 100), month = 1 + static_cast<int>(i % 12),
              day = 1 + static_cast<int>(i % 28), hour = static_cast<int>(i % 24),
              minute = static_cast<int>(i % 60), second = static_cast<int>((i * 7) % 60);
    char text[64];
    if (format == "%Y-%m-%d")
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    else if (format == "%Y-%m-%dT%H:%M:%S.%f%z")
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d+01:00", year, month,
                      day, hour, minute, second, static_cast<int>(i % 1000));
    else if (format == "%d %b %Y %I:%M %p")
        std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d %s", day, months[month - 1], year,
                      hour % 12 + 1, minute, hour < 12 ? "AM" : "PM");
    else  // "%Y%j"
        std::snprintf(text, sizeof text, "%04d%03d", year, 1 + static_cast<int>(i % 365));
    return text;
}

void moments(benchmark::State& state, const std::string& format) {
    const wk3export::DateFormat parsed(format, 30);
    std::vector<std::string> column;
    for (std::size_t i = 0; i < column_rows; ++i) column.push_back(value_of(format, i));
    std::size_t matched = 0;
    for (auto _ : state)
        for (const std::string& value : column) {
            const auto m = parsed.moment(value);
            matched += m.has_value();
            benchmark::DoNotOptimize(m);
        }
    // Every value is in the form: a benchmark of refusals would measure less.
    if (matched != column_rows * static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a value did not match its format");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * column_rows));
}

void iso_date(benchmark::State& state) { moments(state, "%Y-%m-%d"); }
void iso_datetime_with_zone(benchmark::State& state) { moments(state, "%Y-%m-%dT%H:%M:%S.%f%z"); }
void month_name_and_meridiem(benchmark::State& state) { moments(state, "%d %b %Y %I:%M %p"); }
void day_of_year(benchmark::State& state) { moments(state, "%Y%j"); }

BENCHMARK(iso_date);
BENCHMARK(iso_datetime_with_zone);
BENCHMARK(month_name_and_meridiem);
BENCHMARK(day_of_year);

}  // namespace
