/*
 * Deassigns before releasing, because the deassign still needs the block, then returns the failure
 * unchanged for callers to pass on.
 */
#include "wk3/failure_cleanup.h"

#include "destination/control_block.h"
#include "engine/host_calls.h"

namespace wk3 {

std::int32_t wk3_abandon(void* context, std::int32_t failure) {
    wk3_ctl* block = wk3_ctl_of(context);
    if (block != nullptr) {
        (void)wk3_ctl_deassign(block);
        wk3_ctl_release(context);
    }
    return failure;
}

}  // namespace wk3
