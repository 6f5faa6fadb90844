/*
 * Manages the one control block a context owns: wk3_ctl_create makes it from per-call memory and
 * copies the physical name in, and wk3_ctl_release gives it back and empties the slot. The slot
 * itself is the record of whether a block exists. wk3_ctl_deassign needs a live block, so it has
 * to run before the release.
 */
#include "destination/control_block.h"

#include <cstring>
#include <new>

#include "engine/call_records.h"
#include "engine/host_calls.h"
#include "engine/status.h"
#include "engine/text/fixed_width.h"

namespace wk3 {

wk3_ctl* wk3_ctl_of(const void* context) { return load_ptr<wk3_ctl>(context, ctx::control_block); }

std::int32_t wk3_ctl_create(void* context) {
    if (wk3_ctl_of(context) != nullptr) return status::ok;
    void* memory = host_alloc(ctx_call_memory(context), sizeof(wk3_ctl), layout::call_alloc_flags);
    if (memory == nullptr) return status::no_memory;
    auto* block = new (memory) wk3_ctl{};
    std::memcpy(block->eye_catcher, "WK3DB", 5);
    store_ptr(context, ctx::control_block, block);
    std::memcpy(block->name, ctx_name_text(context), sizeof block->name);
    block->name_length = static_cast<std::int32_t>(wk3_trimlen(block->name, sizeof block->name));
    return status::ok;
}

std::int32_t wk3_ctl_deassign(wk3_ctl* block) {
    const std::int32_t s = host_fileref_clear(block->fileref);
    // Tried once: a fileref the host would not let go of is not tried again.
    block->fileref_made = false;
    if (s == status::ok) std::memset(block->fileref, 0, sizeof block->fileref);
    return s;
}

void wk3_ctl_release(void* context) {
    wk3_ctl* block = wk3_ctl_of(context);
    if (block == nullptr) return;
    void* memory = ctx_call_memory(context);
    if (block->kinds != nullptr) {
        // The size is one byte per descriptor, so 12 descriptors free 12 bytes; the context's
        // count must not change while the table lives.
        host_free(memory, block->kinds,
                  static_cast<std::uint64_t>(ctx_i32(context, ctx::descriptor_count)),
                  layout::call_free_flags);
        block->kinds = nullptr;
    }
    host_free(memory, block, sizeof(wk3_ctl), layout::call_free_flags);
    // A second release finds null here and returns.
    store_ptr(context, ctx::control_block, nullptr);
}

}  // namespace wk3
