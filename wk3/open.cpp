// wk3_open: classify the columns, open the output through the fileref and
// write the worksheet header.
#include <cstdint>

#include "destination/control_block.h"
#include "engine/call_records.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "wk3/column_walk.h"
#include "wk3/failure_cleanup.h"
#include "wk3/format_kind.h"
#include "wk3/header_records.h"
#include "wk3/limits.h"
#include "wk3/missing_option.h"
#include "wk3/output_handle.h"
#include "wk3/record_buffer.h"

namespace wk3 {

namespace {

namespace options = layout::open_options;

[[nodiscard]] std::int32_t allocate_kind_table(const void* context, wk3_ctl* block) {
    auto size = static_cast<std::uint64_t>(ctx_i32(context, ctx::descriptor_count));
    block->kinds = static_cast<std::uint8_t*>(
        host_alloc(ctx_call_memory(context), size, layout::call_alloc_flags));
    return block->kinds == nullptr ? status::no_memory : status::ok;
}

[[nodiscard]] std::int32_t open_output(wk3_ctl* block) {
    unsigned char record[options::size] = {};
    store_u32(record, options::kind, options::kind_value);
    store_u32(record, options::mode, options::mode_value);
    store_u32(record, options::buffer_size, record_buffer_size);
    store_u64(record, options::reserved, 0);
    std::int32_t s = host_file_open(&block->output_handle, block->fileref, record);
    if (s == status::ok && block->output_handle != nullptr)
        handle_write_entry(block->output_handle, &block->write, &block->write_target);
    return s;
}

}  // namespace

std::int32_t wk3_open(void* context) noexcept {
    bool dbcs = host_dbcs();
    if (std::int32_t s = wk3_ctl_create(context)) return s;
    wk3_ctl* block = wk3_ctl_of(context);
    // A block that has been opened keeps its kind table and handle; a second
    // open would leak both.
    if (block->kinds != nullptr || block->output_handle != nullptr) return status::bad_state;
    // Column bytes run out at 256: a further column would overwrite the first.
    if (ctx_i32(context, ctx::output_count) > limits::columns) return status::worksheet_full;
    if (std::int32_t s = allocate_kind_table(context, block)) return s;
    wk3_read_missing_option(context);
    block->column_count = wk3_classify_columns(context, block);
    wk3_plan_columns(context, block);
    if (std::int32_t s = open_output(block)) return wk3_abandon(context, s);
    record_buffer buffer;
    if (std::int32_t s = wk3_put_header(buffer, context, block, dbcs)) {
        return wk3_abandon(context, s);
    }
    return status::ok;
}

}  // namespace wk3
