// The close request of wk3_io: close the output, give back a fileref the engine
// assigned itself ("#LN..."), and release the control block.
#pragma once

#include <cstdint>

#include "destination/control_block.h"

namespace wk3 {

[[nodiscard]] std::int32_t wk3_close(void* context, wk3_ctl* block);

}  // namespace wk3
