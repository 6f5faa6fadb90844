#include "wk3/format_kind.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/call_records.h"
#include "engine/text/fixed_width.h"
#include "wk3/format_names.h"

namespace wk3 {

namespace {

struct format_family {
    const format_entry* names;
    std::size_t count;
    std::uint8_t kind;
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
