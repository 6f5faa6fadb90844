#include "core/formats/format_table.h"

#include "engine/host_layout.h"
#include "wk3/format_bytes.h"
#include "wk3/format_names.h"

namespace wk3export {
namespace {

namespace byte = wk3::format_byte;

// The first row of a byte is what a reader takes it for; the first row of a
// format is the word format_word() gives it.
constexpr SpecialFormat special_rows[] = {
    {"date", "DATE", byte::d1, ColumnType::date, "DD-MMM-YY"},
    {"dd-mmm-yy", "DATE", byte::d1, ColumnType::date, "DD-MMM-YY"},
    {"dd-mmm", "DATE", byte::d2, ColumnType::date, "DD-MMM"},
    {"mmm-yy", "DATE", byte::d3, ColumnType::date, "MMM-YY"},
    {"mm/dd/yy", "DATE", byte::d4, ColumnType::date, "MM/DD/YY"},
    {"dd/mm/yy", "DATE", byte::d5, ColumnType::date, "DD/MM/YY"},
    {"time", "TIME", byte::d6, ColumnType::time, "HH:MM:SS AM/PM"},
    {"hh:mm:ss", "TIME", byte::d6, ColumnType::time, "HH:MM:SS AM/PM"},
    {"hh:mm", "TIME", byte::d7, ColumnType::time, "HH:MM"},
    {"datetime", "DATETIME", byte::d1, ColumnType::datetime,
     "DD-MMM-YY (the day; the time of day is kept in the value)"},
    {"general", "", byte::general, ColumnType::numeric, "the number as it is"},
    {nullptr, "TIME", byte::d8, ColumnType::time, "HH:MM:SS"},
    {nullptr, "TIME", byte::d9, ColumnType::time, "HH:MM"},
};

constexpr NumberFormat number_rows[] = {
    {"fixed", fixed_format_type, "fixed decimals: 1234.50"},
    {"scientific", 1, "scientific: 1.23E+03"},
    {"currency", 2, "currency: $1,234.50"},
    {"percent", 3, "percent: 12.50%"},
    {"comma", 4, "thousands separated: 1,234.50"},
};

}  // namespace

std::span<const SpecialFormat> special_formats() { return special_rows; }
std::span<const NumberFormat> number_formats() { return number_rows; }

ColumnType values_of_format_byte(std::uint8_t format_byte) {
    for (const SpecialFormat& f : special_rows)
        if (f.format_byte == format_byte) return f.values;
    return ColumnType::numeric;
}

ColumnType values_of_format_name(std::string_view name) {
    name = name.substr(0, wk3::layout::descriptor::format_width);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    struct Family {
        std::span<const wk3::format_entry> names;
        ColumnType values;
    };
    const Family families[] = {
        {wk3::wk3_date_formats, ColumnType::date},
        {wk3::wk3_time_formats, ColumnType::time},
        {wk3::wk3_datetime_formats, ColumnType::datetime},
    };
    for (const Family& family : families)
        for (const wk3::format_entry& e : family.names)
            if (name == std::string_view(e.padded, e.length)) return family.values;
    return ColumnType::numeric;
}

}  // namespace wk3export
