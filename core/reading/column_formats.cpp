#include "core/reading/column_formats.h"

#include "core/reading/body_fields.h"
#include "wk3/record_types.h"

namespace wk3dump {
namespace {

namespace f = wk3::fields::format;

// An entry of the column-format list: [F, 0, 0, flags].
constexpr std::size_t entry_size = 4;
constexpr std::size_t entry_flags = 3;
constexpr std::uint8_t flag_counted = 0x80;

void read_entries(const Record& record, const BodyFields& body, ColumnFormats& out) {
    std::size_t column = 0;
    for (std::size_t at = f::entries; at < body.size() && column < out.byte.size();) {
        if (body.size() - at < entry_size)
            throw FormatError(record.offset, "column-format list ends inside an entry");
        const std::uint8_t format = body.u8(at);
        std::size_t columns = 1;
        if ((body.u8(at + entry_flags) & flag_counted) != 0) {
            columns += body.u8(at + entry_size);
            at += entry_size + 1;
        } else {
            at += entry_size;
        }
        for (; columns > 0 && column < out.byte.size(); --columns) out.byte[column++] = format;
    }
}

}  // namespace

ColumnFormats column_formats(const std::vector<Record>& records) {
    ColumnFormats out;
    std::uint8_t fallback = general_format;
    const Record* columns = nullptr;
    for (const Record& record : records) {
        if (record.type != wk3::record::format) continue;
        const BodyFields body(record);
        if (body.u8(f::form) == wk3::record::format_defaults)
            fallback = body.u8(f::default_format);
        else if (body.u8(f::form) == wk3::record::format_columns)
            columns = &record;
    }
    out.byte.fill(fallback);
    if (columns) read_entries(*columns, BodyFields(*columns), out);
    return out;
}

}  // namespace wk3dump
