// Walking the output columns: the selected descriptors, in descriptor order.
#pragma once

#include <cstdint>

namespace wk3 {

struct column_walk {
    std::int32_t next = 0;         // descriptor the next search starts at
    std::int32_t descriptor = -1;  // descriptor of the current output column
};

// Moves to the next selected descriptor: 0, or 0x80000000 when none is left
// before the descriptor count.
[[nodiscard]] std::int32_t wk3_next_column(const void* context, column_walk* walk);

}  // namespace wk3
