/*
 * Turns display format names into column kinds by exact lookup in three constant tables.
 * wk3_classify_columns passes the format fields of selected descriptors to wk3_format_kind, which
 * trims the name and tries the date, time and datetime lists in turn; a name in none of them is
 * plain.
 */
#include "wk3/format_kind.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/call_records.h"
#include "engine/text/fixed_width.h"

namespace wk3 {

namespace {

struct format_entry {
    const char* padded;  // blank padded to 8
    std::uint8_t length;
};

struct format_family {
    const format_entry* names;
    std::size_t count;
    std::uint8_t kind;
};

// Names sharing a first character stand together: the search relies on it.
constexpr format_entry wk3_date_formats[] = {
    {"DATE    ", 4}, {"DAY     ", 3}, {"DDMMYY  ", 6}, {"DOWNAME ", 7}, {"JULDAY  ", 6},
    {"JULIAN  ", 6}, {"MMDDYY  ", 6}, {"MMYY    ", 4}, {"MONNAME ", 7}, {"MONTH   ", 5},
    {"MONYY   ", 5}, {"NENGO   ", 5}, {"QTR     ", 3}, {"QTRR    ", 4}, {"WEEKDATE", 8},
    {"WEEKDATX", 8}, {"WEEKDAY ", 7}, {"WORDDATE", 8}, {"WORDDATX", 8}, {"YEAR    ", 4},
    {"YYMM    ", 4}, {"YYMMDD  ", 6}, {"YYMON   ", 5}, {"YYQ     ", 3}, {"YYQR    ", 4},
};
constexpr format_entry wk3_time_formats[] = {
    {"HHMM    ", 4},
    {"HOUR    ", 4},
    {"MMSS    ", 4},
    {"TIME    ", 4},
};
constexpr format_entry wk3_datetime_formats[] = {
    {"DATETIME", 8},
    {"TOD     ", 3},
};

// No name stands in two lists, so their order does not affect the result.
constexpr format_family format_lists[] = {
    {wk3_date_formats, std::size(wk3_date_formats), wk3_kind_date},
    {wk3_time_formats, std::size(wk3_time_formats), wk3_kind_time},
    {wk3_datetime_formats, std::size(wk3_datetime_formats), wk3_kind_datetime},
};

// Searches only the group of entries that share the name's first character.
bool listed(const format_family& list, const unsigned char* name, std::size_t length) {
    std::size_t i = 0;
    while (i < list.count && static_cast<unsigned char>(list.names[i].padded[0]) != name[0]) ++i;
    // Ends with the group. Lengths are compared first, so QTR cannot match QTRR and memcmp stays
    // within an entry's eight characters.
    for (; i < list.count && static_cast<unsigned char>(list.names[i].padded[0]) == name[0]; ++i) {
        if (list.names[i].length == length &&
            std::memcmp(list.names[i].padded, name, length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::uint8_t wk3_format_kind(const unsigned char* format_name) {
    // Trimmed over the whole field, so a name longer than eight characters matches nothing rather
    // than being cut to fit.
    auto length = static_cast<std::size_t>(wk3_trimlen(format_name, desc::format_width));
    if (length == 0) return wk3_kind_plain;
    for (const format_family& list : format_lists) {
        if (listed(list, format_name, length)) return list.kind;
    }
    return wk3_kind_plain;
}

// The kinds table is indexed by descriptor position, not output column, and must hold
// descriptor_count bytes. Entries of unselected descriptors are left as they were; wk3_open keeps
// the returned count as the block's column count.
std::int16_t wk3_classify_columns(const void* context, wk3_ctl* block) {
    std::int32_t count = ctx_i32(context, ctx::descriptor_count);
    std::int16_t selected = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* d = ctx_descriptor(context, i);
        if (!descriptor_selected(d)) continue;
        block->kinds[i] = wk3_format_kind(d + desc::format);
        ++selected;
    }
    return selected;
}

}  // namespace wk3
