// What every failing step after the fileref assignment leaves behind: the
// fileref deassigned and the control block gone; the output is not closed.
#pragma once

#include <cstdint>

namespace wk3 {

// Deassigns the block's fileref (its status ignored), releases the block and
// returns `failure`.
[[nodiscard]] std::int32_t wk3_abandon(void* context, std::int32_t failure);

}  // namespace wk3
