// The end-of-data request of wk3_io: the row format records not written at open, then EOF
// between the output's two end-of-file operations.
#pragma once

#include <cstdint>

#include "destination/control_block.h"
#include "wk3/record_buffer.h"

namespace wk3 {

[[nodiscard]] std::int32_t wk3_end_of_data(record_buffer& buffer, void* context, wk3_ctl* block);

}  // namespace wk3
