// Walking the output columns: the selected descriptors, in descriptor order.
#pragma once

#include <cstdint>

#include "destination/control_block.h"
#include "engine/call_records.h"
#include "engine/status.h"
#include "wk3/limits.h"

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

static_assert(plan_columns == limits::columns);

// The walk of every output column the context counts now, made once: each
// column's descriptor up to the first that none is left for.
inline void wk3_plan_columns(const void* context, column_plan* plan) {
    plan->output_count = ctx_i32(context, ctx::output_count);
    plan->found = 0;
    column_walk walk;
    while (plan->found < plan->output_count && plan->found < plan_columns &&
           wk3_next_column(context, &walk) == status::ok) {
        plan->descriptors[plan->found++] = walk.descriptor;
    }
}

// Whether the plan made at open still walks the context's output columns.
inline bool plan_holds(const void* context, const column_plan& plan) {
    return plan.output_count == ctx_i32(context, ctx::output_count) &&
           plan.output_count <= plan_columns;
}

}  // namespace wk3
