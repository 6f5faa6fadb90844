// The put-row request of wk3_io: one cell record per output column of a row.
#pragma once

#include <cstdint>

#include "destination/control_block.h"
#include "wk3/record_buffer.h"

namespace wk3 {

[[nodiscard]] std::int32_t wk3_put_row(record_buffer& buffer, void* context, wk3_ctl* block);

}  // namespace wk3
