// Request 3 of wk3_io: one cell record per output column of a row.
#pragma once

#include <cstdint>

#include "destination/control_block.h"
#include "wk3/record_buffer.h"

namespace wk3 {

// The longest label text whose record fits the buffer; a longer value is cut.
constexpr std::int32_t max_label_length = static_cast<std::int32_t>(record_max_body) - 6;

std::int32_t wk3_put_row(RecordBuffer& buffer, void* context, wk3_ctl* block);

}  // namespace wk3
