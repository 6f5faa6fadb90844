#include "wk3/header_records.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/call_records.h"
#include "engine/status.h"
#include "engine/text/fixed_width.h"
#include "wk3/column_walk.h"
#include "wk3/format_bytes.h"
#include "wk3/record_types.h"
#include "wk3/record_writer.h"

namespace wk3 {

namespace {

constexpr std::uint8_t repeat_flag = 0x80;
constexpr std::uint8_t label_left = 0x27;
constexpr std::uint8_t label_number_column = 0x22;
constexpr std::uint8_t label_other_column = 0x5E;
// A column name is what the descriptor's name field holds.
static_assert(limits::name_bytes == desc::name_width);

// What the header records share.
struct sheet_shape {
    std::uint16_t last_row;
    // The BOF and column records go by this count, the walks by output_columns.
    std::int16_t columns;         // the selected descriptors
    std::int32_t output_columns;  // the context's output count
    bool dbcs;
};

[[nodiscard]] std::int32_t put_bof(record_buffer& buffer, wk3_ctl* block,
                                   const sheet_shape& sheet) {
    // Body bytes not stored below stay zero because begin cleared them; the other builders here
    // rely on this too.
    unsigned char* body = buffer.begin(record::bof, fields::bof::size);
    constexpr unsigned char version[] = {0x00, 0x10, 0x04, 0x00};
    std::memcpy(body + fields::bof::version, version, sizeof version);
    store_u16(body, fields::bof::last_row, sheet.last_row);
    // A zero-based index: three columns store 2, a full sheet of 256 stores 255.
    store_u8(body, fields::bof::last_column, static_cast<std::uint8_t>(sheet.columns - 1));
    store_u8(body, fields::bof::byte16, sheet.dbcs ? 0x10 : 0x01);
    store_u8(body, fields::bof::byte17, 2);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_column_record(record_buffer& buffer, wk3_ctl* block,
                                             std::int32_t column, std::uint16_t last_row) {
    unsigned char* body = buffer.begin(record::column, fields::column::size);
    store_u8(body, fields::column::column, static_cast<std::uint8_t>(column));
    store_u8(body, fields::column::byte2, 1);
    store_u16(body, fields::column::last_row, last_row);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_column_records(record_buffer& buffer, wk3_ctl* block,
                                              const sheet_shape& sheet) {
    for (std::int32_t c = 0; c < sheet.columns; ++c) {
        if (std::int32_t s = put_column_record(buffer, block, c, sheet.last_row)) return s;
    }
    return status::ok;
}

[[nodiscard]] std::int32_t put_settings3(record_buffer& buffer, wk3_ctl* block) {
    unsigned char* body = buffer.begin(record::settings3, fields::settings3::size);
    store_u8(body, 0, 1);
    store_u8(body, 4, 1);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_settings4(record_buffer& buffer, wk3_ctl* block) {
    unsigned char* body = buffer.begin(record::settings4, fields::settings4::size);
    store_u8(body, 0, 1);
    store_u8(body, 1, 1);
    store_u8(body, 2, 1);
    store_u8(body, 7, 0x19);
    store_u8(body, 8, 0x50);
    store_u8(body, 9, 4);
    store_u8(body, 10, 4);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_default_width(record_buffer& buffer, wk3_ctl* block) {
    unsigned char* body = buffer.begin(record::default_width, fields::default_width::size);
    store_u8(body, fields::default_width::width, default_column_width);
    return put(block, buffer);
}

// Lists the output columns whose length is not the default width. The walk
// covers all output columns, so running out of descriptors is found here, before
// the record is written.
[[nodiscard]] std::int32_t put_column_widths(record_buffer& buffer, const void* context,
                                             wk3_ctl* block, const sheet_shape& sheet) {
    // The number of pairs is unknown until the walk ends, so the largest body is claimed and
    // cleared first and the true length set afterwards.
    unsigned char* body = buffer.begin(record::column_widths, record_max_body);
    column_walk walk;
    std::int32_t listed = 0;
    for (std::int32_t k = 0; k < sheet.output_columns; ++k) {
        // The walk must advance before the default-width test, or a skipped column would leave
        // later ones matched to the wrong descriptors.
        if (std::int32_t s = wk3_next_column(context, &walk)) return s;
        auto length = load_i16(ctx_descriptor(context, walk.descriptor), desc::length);
        if (length == default_column_width) continue;
        // The pairs are packed while k still names the sheet column. Lengths 9, 12, 9, 20 give (1,
        // 12) and (3, 20) and a body of 4 + 4 = 8 bytes.
        const std::size_t pair =
            fields::column_widths::pairs + 2 * static_cast<std::size_t>(listed);
        store_u8(body, pair, static_cast<std::uint8_t>(k));
        store_u8(body, pair + 1, static_cast<std::uint8_t>(length));
        ++listed;
    }
    buffer.set_body_length(fields::column_widths::pairs + 2 * static_cast<std::size_t>(listed));
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_format_defaults(record_buffer& buffer, wk3_ctl* block) {
    unsigned char* body = buffer.begin(record::format, fields::format::defaults_size);
    store_u8(body, fields::format::form, record::format_defaults);
    store_u8(body, fields::format::default_format, format_byte::general);
    store_u8(body, fields::format::default_prefix, label_left);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_column_formats(record_buffer& buffer, const void* context,
                                              wk3_ctl* block, const sheet_shape& sheet) {
    // Keeps the loop inside the formats array whatever output count the context gives.
    std::int32_t count = std::min(sheet.output_columns, limits::columns);
    std::uint8_t formats[limits::columns];
    column_walk walk;
    for (std::int32_t k = 0; k < count; ++k) {
        if (std::int32_t s = wk3_next_column(context, &walk)) return s;
        const unsigned char* d = ctx_descriptor(context, walk.descriptor);
        formats[k] = wk3_format_byte(load_i16(d, desc::format_type), load_u16(d, desc::decimals),
                                     load_u16(d, desc::special));
    }
    // At most one entry and one count byte per column.
    unsigned char* body =
        buffer.begin(record::format, fields::format::entries + 5 * static_cast<std::size_t>(count));
    store_u8(body, fields::format::form, record::format_columns);
    // Needs the body begin has just cleared: the run builder reads bytes it has not yet written
    // and takes zero to mean no count there.
    buffer.set_body_length(wk3_format_runs(formats, count, body));
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_row_format(record_buffer& buffer, wk3_ctl* block, std::int32_t row) {
    unsigned char* body = buffer.begin(record::format, fields::format::row_size);
    store_u8(body, fields::format::form, record::format_row);
    store_u16(body, fields::format::row, static_cast<std::uint16_t>(row));
    store_u16(body, fields::format::row_before, static_cast<std::uint16_t>(row - 1));
    return put(block, buffer);
}

std::uint8_t name_prefix(std::uint8_t type) {
    if (type == 'C') return label_left;
    if (type == 'N') return label_number_column;
    return label_other_column;
}

[[nodiscard]] std::int32_t put_name_label(record_buffer& buffer, wk3_ctl* block,
                                          const unsigned char* d, std::int32_t column) {
    // The name AGE has length 3 and a 9-byte body: four address bytes, the prefix, the text and a
    // NUL. The row bytes and the NUL are zeros left by begin, so names land in row 0.
    auto length = static_cast<std::size_t>(wk3_trimlen(d + desc::name, desc::name_width));
    unsigned char* body = buffer.begin(record::label, length + fields::label::fixed);
    store_u8(body, fields::cell::column, static_cast<std::uint8_t>(column));
    store_u8(body, fields::label::prefix, name_prefix(load_u8(d, desc::type)));
    std::memcpy(body + fields::label::text, d + desc::name, length);
    return put(block, buffer);
}

[[nodiscard]] std::int32_t put_name_labels(record_buffer& buffer, const void* context,
                                           wk3_ctl* block, const sheet_shape& sheet) {
    column_walk walk;
    for (std::int32_t k = 0; k < sheet.output_columns; ++k) {
        if (std::int32_t s = wk3_next_column(context, &walk)) return s;
        const unsigned char* d = ctx_descriptor(context, walk.descriptor);
        if (std::int32_t s = put_name_label(buffer, block, d, k)) return s;
    }
    return status::ok;
}

[[nodiscard]] std::int32_t put_announced_row_formats(record_buffer& buffer, const void* context,
                                                     wk3_ctl* block) {
    std::int32_t rows = ctx_i32(context, ctx::rows_expected);
    // Not announced (-1) or no count at all: nothing to format at open.
    if (rows < 0) return status::ok;
    bool header = ctx_header_row(context);
    std::int16_t cap = wk3_row_cap(ctx_u32(context, ctx::row_cap), header);
    return wk3_put_row_formats(buffer, block, wk3_last_formatted_row(rows, cap, header));
}

}  // namespace

// With a header row, 100 data rows end at row 100; without one they start at row 0 and end at 99.
// An unannounced count claims the whole sheet, up to row 8191, and larger counts are clipped to
// that.
std::uint16_t wk3_last_row(std::int32_t rows_expected, bool header_row) {
    std::int64_t last = rows_expected;
    if (rows_expected == rows_not_announced) {
        last = last_sheet_row;
    } else if (!header_row) {
        last -= 1;
    }
    return static_cast<std::uint16_t>(std::min<std::int64_t>(last, last_sheet_row));
}

std::int16_t wk3_row_cap(std::uint32_t cap_field, bool header_row) {
    std::uint32_t cap = cap_field;
    // Zero means no cap was given: 8191 data rows fit under a header, 8192 without one.
    if (cap == 0) cap = header_row ? last_sheet_row : limits::rows;
    return static_cast<std::int16_t>(cap);
}

std::int32_t wk3_last_formatted_row(std::int32_t rows, std::int16_t row_cap, bool header_row) {
    // In 64 bits the smallest count minus one cannot wrap to a huge last row.
    std::int64_t n = std::min<std::int64_t>(rows, row_cap);
    // Under a header the nth data row is sheet row n, otherwise n - 1: ten rows give 10 or 9. Row
    // 8191 is the ceiling either way.
    std::int64_t last = header_row ? std::min<std::int64_t>(n, last_sheet_row)
                                   : std::min<std::int64_t>(n, limits::rows) - 1;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(last, std::numeric_limits<std::int32_t>::min()));
}

// An entry is the format, two zeros, then zero or the repeat flag; a flagged entry is followed by
// a count of the extra columns. p stands just past the latest entry, where its count would go, so
// a nonzero body[p] marks a run. Formats A, A, A, B give A 0 0 0x80 2 B 0 0 0, with p going 4, 8,
// 13, and 13 is the length.
std::uint16_t wk3_format_runs(const std::uint8_t* formats, std::int32_t count,
                              unsigned char* body) {
    std::size_t p = fields::format::entries;
    for (std::int32_t k = 0; k < count; ++k) {
        std::uint8_t f = formats[k];
        // The k test stops the first column from being compared with bytes before the list. With
        // the caller's limit of 256 columns the count reaches at most 255, so it fits its byte.
        if (k > 0 && body[p - 4] == f) {
            body[p - 1] = repeat_flag;
            ++body[p];
        } else if (body[p] != 0) {
            // The new entry starts after the run's count byte, hence a step of 5 rather than 4.
            body[p + 1] = f;
            p += 5;
        } else {
            body[p] = f;
            p += 4;
        }
    }
    // A run at the very end still has its count byte to include in the length.
    if (body[p] != 0) ++p;
    return static_cast<std::uint16_t>(p);
}

std::int32_t wk3_put_row_formats(record_buffer& buffer, wk3_ctl* block, std::int32_t last) {
    for (std::int32_t row = 1; row <= last; ++row) {
        if (std::int32_t s = put_row_format(buffer, block, row)) return s;
    }
    return status::ok;
}

// wk3_classify_columns must have supplied block->column_count before this call. All builders reuse
// the one buffer, so a record has to be written before the next is begun.
std::int32_t wk3_put_header(record_buffer& buffer, const void* context, wk3_ctl* block, bool dbcs) {
    bool header = ctx_header_row(context);
    // A negative output column count is no column at all.
    sheet_shape sheet{wk3_last_row(ctx_i32(context, ctx::rows_expected), header),
                      static_cast<std::int16_t>(block->column_count),
                      std::max(ctx_i32(context, ctx::output_count), 0), dbcs};
    if (std::int32_t s = put_bof(buffer, block, sheet)) return s;
    if (std::int32_t s = put_column_records(buffer, block, sheet)) return s;
    if (std::int32_t s = put_settings3(buffer, block)) return s;
    if (std::int32_t s = put_settings4(buffer, block)) return s;
    if (std::int32_t s = put_default_width(buffer, block)) return s;
    // The first step that walks the descriptors: a shortage is reported here, after the BOF,
    // column, settings and default width records have been put.
    if (std::int32_t s = put_column_widths(buffer, context, block, sheet)) return s;
    if (std::int32_t s = put_format_defaults(buffer, block)) return s;
    if (std::int32_t s = put_column_formats(buffer, context, block, sheet)) return s;
    if (std::int32_t s = put_announced_row_formats(buffer, context, block)) return s;
    if (header) return put_name_labels(buffer, context, block, sheet);
    return status::ok;
}

}  // namespace wk3
