/*
 * Finishes the output once the last row is put: late row formats, then the end-of-file record
 * between the host's two end operations. The first failure stops the sequence and goes through
 * wk3_abandon, so data_ended is set only when every step has succeeded. Without an output handle
 * there is nothing to finish, and the call succeeds.
 */
#include "wk3/end_of_data.h"

#include "engine/call_records.h"
#include "engine/host_calls.h"
#include "engine/status.h"
#include "wk3/failure_cleanup.h"
#include "wk3/header_records.h"
#include "wk3/output_handle.h"
#include "wk3/record_types.h"
#include "wk3/record_writer.h"

namespace wk3 {

namespace {

// Rows not announced at open get their row format records from the rows put.
[[nodiscard]] std::int32_t put_late_row_formats(record_buffer& buffer, const void* context,
                                                wk3_ctl* block) {
    // Zero or more expected rows means they were announced; only a negative count leaves the
    // records to be written here.
    std::int32_t rows = block->rows_written;
    if (rows <= 0 || ctx_i32(context, ctx::rows_expected) >= 0) return status::ok;
    bool header = ctx_header_row(context);
    std::int16_t cap = wk3_row_cap(ctx_u32(context, ctx::row_cap), header);
    return wk3_put_row_formats(buffer, block, wk3_last_formatted_row(rows, cap, header));
}

[[nodiscard]] std::int32_t put_eof(record_buffer& buffer, wk3_ctl* block) {
    buffer.begin(record::eof, 0);
    return put(block, buffer);
}

// The host's size for the buffer lent to the end-of-file operations.
[[nodiscard]] std::int32_t scratch_size(wk3_ctl* block, std::int32_t* size) {
    // Zeroed and aligned to 8 bytes, as the host fills it through a plain byte pointer.
    alignas(8) unsigned char info[layout::info_record::lent_size] = {};
    if (std::int32_t s =
            host_fileref_info(block->output_handle, nullptr, layout::info_output_handle, info)) {
        return s;
    }
    *size = load_i32(info, layout::info_record::scratch_size);
    return status::ok;
}

[[nodiscard]] std::int32_t finish_file(record_buffer& buffer, wk3_ctl* block, void* scratch) {
    void* output = block->output_handle;
    // The record has to go out between prepare and complete, which share the same scratch buffer.
    // If prepare or the record fails, complete is not called.
    if (std::int32_t s = handle_end_prepare(output, scratch)) return s;
    if (std::int32_t s = put_eof(buffer, block)) return s;
    return handle_end_complete(output, scratch);
}

}  // namespace

std::int32_t wk3_end_of_data(record_buffer& buffer, void* context, wk3_ctl* block) {
    if (block->output_handle == nullptr) return status::ok;
    if (std::int32_t s = put_late_row_formats(buffer, context, block)) {
        return wk3_abandon(context, s);
    }
    std::int32_t size = 0;
    if (std::int32_t s = scratch_size(block, &size)) return wk3_abandon(context, s);
    // A host that wants no scratch buffer gets none, and nothing is asked of
    // its allocator for it.
    void* scratch = nullptr;
    if (size > 0) {
        scratch = host_wide_alloc(static_cast<std::uint64_t>(size));
        if (scratch == nullptr) return wk3_abandon(context, status::no_memory);
    }
    const std::int32_t s = finish_file(buffer, block, scratch);
    // Freed before the status is looked at, so that a failed finish does not leak the buffer.
    if (scratch != nullptr) host_wide_free(scratch);
    if (s != status::ok) return wk3_abandon(context, s);
    block->data_ended = true;
    return status::ok;
}

}  // namespace wk3
