/*
 * Finds the next selected descriptor from walk->next on; at the end next stays at the count, so
 * further calls fail too, and descriptor keeps the last column found.
 */
#include "wk3/column_walk.h"

#include "engine/call_records.h"
#include "engine/status.h"

namespace wk3 {

std::int32_t wk3_next_column(const void* context, column_walk* walk) {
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
