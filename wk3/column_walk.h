// Walking the output columns: the selected descriptors, in descriptor order.
#pragma once

#include <cstdint>

#include "engine/call_records.h"
#include "engine/status.h"

namespace wk3 {

struct column_walk {
    std::int32_t next = 0;         // descriptor the next search starts at
    std::int32_t descriptor = -1;  // descriptor of the current output column
};

// Moves to the next selected descriptor: status::ok, or status::bad_state
// when none is left before the descriptor count.
// Inline: the row writer walks every cell.
[[nodiscard]] inline std::int32_t wk3_next_column(const void* context, column_walk* walk) {
    std::int32_t count = ctx_i32(context, ctx::descriptor_count);
    for (std::int32_t i = walk->next; i < count; ++i) {
        if (descriptor_selected(ctx_descriptor(context, i))) {
            walk->descriptor = i;
            walk->next = i + 1;
            return status::ok;
        }
    }
    walk->next = count;
    return status::bad_state;
}

}  // namespace wk3
