// The worksheet header written at open, and the row format records that open
// or the end of data writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "destination/control_block.h"
#include "wk3/limits.h"
#include "wk3/record_buffer.h"
#include "wk3/record_types.h"

namespace wk3 {

constexpr std::int32_t rows_not_announced = -1;
constexpr std::int32_t last_sheet_row = limits::rows - 1;
constexpr std::uint8_t default_column_width = 9;
// Open refuses more columns than a sheet has, so every width pair fits.
static_assert(fields::column_widths::pairs + 2 * static_cast<std::size_t>(limits::columns) <=
              record_max_body);

// Last row of the BOF and per-column records, as 16 bits.
std::uint16_t wk3_last_row(std::int32_t rows_expected, bool header_row);

// The row cap: the cap field, else the sheet's rows less a header row; the low
// 16 bits, signed.
std::int16_t wk3_row_cap(std::uint32_t cap_field, bool header_row);

// Row format records go to rows 1 .. the result (none when below 1), for
// `rows` data rows under the row cap.
std::int32_t wk3_last_formatted_row(std::int32_t rows, std::int16_t row_cap, bool header_row);

// Builds the run-length list of format entries for `count` columns at body
// offset 4 of a zeroed body and returns the body length.
std::uint16_t wk3_format_runs(const std::uint8_t* formats, std::int32_t count, unsigned char* body);

// Row format records for rows 1 .. last: 0 or the first failed write's status.
[[nodiscard]] std::int32_t wk3_put_row_formats(record_buffer& buffer, wk3_ctl* block,
                                               std::int32_t last);

// The header records from BOF on, in file order: 0, a write's status, or
// status::bad_state when fewer descriptors are selected than the context's
// output count. `dbcs`: the host's character set is double-byte.
[[nodiscard]] std::int32_t wk3_put_header(record_buffer& buffer, const void* context,
                                          wk3_ctl* block, bool dbcs);

}  // namespace wk3
