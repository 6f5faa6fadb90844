// Walking the output columns: the selected descriptors, in descriptor order.
#pragma once

#include <cstdint>

#include "destination/control_block.h"
#include "engine/call_records.h"
#include "engine/status.h"
#include "wk3/format_kind.h"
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

inline cell_step wk3_cell_step(const unsigned char* descriptor, std::uint8_t kind) {
    switch (load_u8(descriptor, desc::type)) {
        case 'N': return kind == wk3_kind_plain ? cell_step::number : cell_step::calendar;
        case 'C': return cell_step::label;
        default: return cell_step::none;
    }
}

// The walk of every output column the context counts now, made once: each
// column's descriptor up to the first that none is left for, and its step by
// the block's kind table.
inline void wk3_plan_columns(const void* context, wk3_ctl* block) {
    column_plan* plan = &block->columns;
    plan->output_count = ctx_i32(context, ctx::output_count);
    plan->found = 0;
    plan->any_calendar = false;
    column_walk walk;
    while (plan->found < plan->output_count && plan->found < plan_columns &&
           wk3_next_column(context, &walk) == status::ok) {
        const cell_step step =
            wk3_cell_step(ctx_descriptor(context, walk.descriptor), block->kinds[walk.descriptor]);
        plan->any_calendar |= step == cell_step::calendar;
        plan->steps[plan->found] = step;
        plan->descriptors[plan->found++] = walk.descriptor;
    }
}

// Whether the plan made at open still walks the context's output columns.
inline bool plan_holds(const void* context, const column_plan& plan) {
    return plan.output_count == ctx_i32(context, ctx::output_count) &&
           plan.output_count <= plan_columns;
}

}  // namespace wk3
