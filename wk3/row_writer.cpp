#include "wk3/row_writer.h"

#include <cstring>

#include "engine/call_records.h"
#include "engine/status.h"
#include "engine/text/fixed_width.h"
#include "wk3/column_walk.h"
#include "wk3/extended_real.h"
#include "wk3/failure_cleanup.h"
#include "wk3/format_kind.h"
#include "wk3/header_records.h"
#include "wk3/limits.h"
#include "wk3/record_types.h"
#include "wk3/record_writer.h"
#include "wk3/serial_date.h"

namespace wk3 {

namespace {

constexpr std::uint64_t exponent_mask = 0x7FF0000000000000ull;
constexpr std::uint64_t na_significand = 0xD000000000000000ull;
constexpr std::uint16_t na_sign_exponent = 0xFFFF;
constexpr std::uint8_t formula_na = 0x1F;
constexpr std::uint8_t formula_end = 0x03;
constexpr std::uint8_t label_left = 0x27;
// The longest label fills the largest body after its address, prefix and NUL.
static_assert(limits::label_bytes ==
              static_cast<std::int32_t>(record_max_body - fields::label::fixed));

enum class cell_fate { write, omit };

// One cell of the row: where it goes and what the host gave for it.
struct cell_source {
    std::uint16_t row;
    std::uint8_t column;
    unsigned char* value;
    std::int32_t value_length;
    const unsigned char* descriptor;
    std::uint8_t kind;
    bool nulls;
};

void put_address(unsigned char* body, const cell_source& cell) {
    store_u16(body, fields::cell::row, cell.row);
    store_u8(body, fields::cell::column, cell.column);
}

void build_missing(record_buffer& buffer, const cell_source& cell) {
    unsigned char* body = buffer.begin(record::formula, fields::formula::na_size);
    put_address(body, cell);
    store_u64(body, fields::formula::value, na_significand);
    store_u16(body, fields::formula::value + 8, na_sign_exponent);
    store_u8(body, fields::formula::code, formula_na);
    store_u8(body, fields::formula::code + 1, formula_end);
}

// The record's first eight bytes (type, length and address) in one store, as
// the extended real is two: the host's copy of the record, which follows at
// once, then reads each piece from one store instead of waiting for several.
// Every byte of the record is stored, so none is cleared first.
static_assert(record_prefix_size == 4 && fields::cell::row == 0 && fields::cell::sheet == 2 &&
              fields::cell::column == 3);

// A number record's first eight bytes but for its column.
constexpr std::uint64_t number_head(std::uint16_t row) {
    return std::uint64_t{record::number} | std::uint64_t{fields::number::size} << 16 |
           std::uint64_t{row} << 32;
}

constexpr std::uint64_t column_bits(std::uint8_t column) { return std::uint64_t{column} << 56; }

void build_number(record_buffer& buffer, const cell_source& cell, double v) {
    store_u64(buffer.bytes, 0, number_head(cell.row) | column_bits(cell.column));
    wk3_extended_real(v, buffer.body() + fields::number::value);
}

double as_double(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void store_double(unsigned char* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    store_u64(p, 0, bits);
}

[[nodiscard]] std::int32_t to_serial(std::uint8_t kind, double v, double* serial) {
    switch (kind) {
        case wk3_kind_date: return wk3_date_serial(v, serial);
        case wk3_kind_time:
        case wk3_kind_datetime: return wk3_seconds_serial(v, serial);
        default: *serial = v; return status::ok;
    }
}

// The host marks a missing number by an infinity or a NaN.
[[nodiscard]] std::int32_t build_numeric(record_buffer& buffer, const cell_source& cell,
                                         cell_fate* outcome) {
    std::uint64_t bits = load_u64(cell.value, 0);
    if ((bits & exponent_mask) == exponent_mask) {
        build_missing(buffer, cell);
        *outcome = cell.nulls ? cell_fate::omit : cell_fate::write;
        return status::ok;
    }
    double v = as_double(bits);
    // The host sees a converted value in place; a plain one is left untouched.
    if (cell.kind != wk3_kind_plain) {
        if (std::int32_t s = to_serial(cell.kind, v, &v)) return s;
        store_double(cell.value, v);
    }
    build_number(buffer, cell, v);
    *outcome = cell_fate::write;
    return status::ok;
}

// Eight bytes at a time: a short label is too short for a call to pay. The
// last eight end where the text does, over bytes already copied, rather than
// a loop of as many turns as there are bytes left, which no predictor
// foresees. A long one is copied by the library, in the widest moves there are.
void copy_text(unsigned char* to, const unsigned char* from, std::size_t n) {
    if (n >= 64) {
        std::memcpy(to, from, n);
        return;
    }
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
        return;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) store_u64(to, i, load_u64(from, i));
    store_u64(to, n - 8, load_u64(from, n - 8));
}

void build_character(record_buffer& buffer, const cell_source& cell, cell_fate* outcome) {
    if (cell.value[0] == 0) {
        *outcome = cell_fate::omit;
        return;
    }
    std::int32_t m = load_i16(cell.descriptor, desc::length);
    if (cell.value_length < m) m = cell.value_length;
    // A negative length copies nothing; a label the record cannot hold is cut.
    if (m < 0) m = 0;
    if (m > limits::label_bytes) m = limits::label_bytes;
    // Every byte of the record stored, none cleared first, as for a number;
    // the text's NUL ends it.
    const auto length = static_cast<std::size_t>(m);
    unsigned char* body = buffer.body();
    static_assert(fields::label::prefix == 4 && fields::label::text == 5 &&
                  fields::label::fixed == 6);
    store_u64(buffer.bytes, 0,
              std::uint64_t{record::label} | std::uint64_t{length + fields::label::fixed} << 16 |
                  std::uint64_t{cell.row} << 32 | std::uint64_t{cell.column} << 56);
    store_u8(body, fields::label::prefix, label_left);
    copy_text(body + fields::label::text, cell.value, length);
    store_u8(body, fields::label::text + length, 0);
    *outcome =
        cell.nulls && wk3_allsame(' ', cell.value, m) == 1 ? cell_fate::omit : cell_fate::write;
}

[[nodiscard]] std::int32_t build_cell(record_buffer& buffer, const cell_source& cell,
                                      cell_step step, cell_fate* outcome) {
    switch (step) {
        case cell_step::number:
        case cell_step::calendar: return build_numeric(buffer, cell, outcome);
        case cell_step::label: build_character(buffer, cell, outcome); return status::ok;
        case cell_step::none: break;
    }
    *outcome = cell_fate::omit;
    return status::ok;
}

// A value the worksheet's calendar cannot hold refuses the whole row, so this
// check runs before any cell is written or any host value converted. Running
// out of descriptors is left to the writing walk, which cleans up.
[[nodiscard]] std::int32_t check_calendar_values(const void* context, const wk3_ctl* block) {
    const column_plan& plan = block->columns;
    // Without a calendar column no value is converted: nothing to check.
    if (!plan.any_calendar) return status::ok;
    const void* values = load_ptr(context, ctx::values);
    for (std::int32_t k = 0; k < plan.found; ++k) {
        if (plan.steps[k] != cell_step::calendar) continue;
        std::uint64_t bits = load_u64(load_ptr(values, 8 * static_cast<std::size_t>(k)), 0);
        if ((bits & exponent_mask) == exponent_mask) continue;
        double serial = 0;
        if (std::int32_t s = to_serial(block->kinds[plan.descriptors[k]], as_double(bits), &serial))
            return s;
    }
    return status::ok;
}

bool worksheet_full(std::int32_t rows, bool header_row) {
    return rows > last_sheet_row || (rows == last_sheet_row && header_row);
}

}  // namespace

std::int32_t wk3_put_row(record_buffer& buffer, void* context, wk3_ctl* block) {
    // A row before a successful open has no file and no kind table to go by.
    if (block->output_handle == nullptr) return status::bad_state;
    bool header = ctx_header_row(context);
    if (worksheet_full(block->rows_written, header)) return status::worksheet_full;
    std::int32_t count = ctx_i32(context, ctx::output_count);
    // Column bytes run out at 256, as at open.
    if (count > plan_columns) return status::worksheet_full;
    // Walked again only for a host that changed its count since open.
    if (!plan_holds(context, block->columns)) wk3_plan_columns(context, block);
    const column_plan& plan = block->columns;
    const void* values = load_ptr(context, ctx::values);
    const void* lengths = load_ptr(context, ctx::lengths);
    bool nulls = (ctx_u32(context, ctx::option_flags) & layout::option_nulls) != 0;
    if (std::int32_t s = check_calendar_values(context, block)) return s;
    auto row = static_cast<std::uint16_t>(block->rows_written + (header ? 1 : 0));
    // Taken once: the stores into the record buffer could otherwise be taken
    // to change them, and they would be read again for every cell.
    const unsigned char* const descriptors = ctx_descriptor(context, 0);
    const std::uint8_t* const kinds = block->kinds;
    const std::int32_t* const planned = plan.descriptors;
    const cell_step* const steps = plan.steps;
    const std::int32_t found = plan.found;
    const std::uint64_t head = number_head(row);
    for (std::int32_t k = 0; k < found; ++k) {
        auto* value = load_ptr<unsigned char>(values, 8 * static_cast<std::size_t>(k));
        const cell_step step = steps[k];
        // The most common cell, a plain normal number, built here at once.
        if (step == cell_step::number) {
            const std::uint64_t bits = load_u64(value, 0);
            if (wk3_normal_bits(bits)) {
                store_u64(buffer.bytes, 0, head | column_bits(static_cast<std::uint8_t>(k)));
                wk3_extended_real_of_normal(bits, buffer.body() + fields::number::value);
                if (std::int32_t s = wk3_put_sized(block, buffer.bytes, fields::number::size))
                    return wk3_abandon(context, s);
                continue;
            }
        }
        const std::int32_t d = planned[k];
        const cell_source cell{row,
                               static_cast<std::uint8_t>(k),
                               value,
                               load_i32(lengths, 4 * static_cast<std::size_t>(k)),
                               descriptors + static_cast<std::size_t>(d) * desc::size,
                               kinds[d],
                               nulls};
        cell_fate outcome = cell_fate::omit;
        if (std::int32_t s = build_cell(buffer, cell, step, &outcome)) return s;
        if (outcome == cell_fate::omit) continue;
        if (std::int32_t s = put(block, buffer)) return wk3_abandon(context, s);
    }
    // Descriptors ran out before the output columns did.
    if (plan.found < count) return wk3_abandon(context, status::bad_state);
    block->rows_written += 1;
    return status::ok;
}

}  // namespace wk3
