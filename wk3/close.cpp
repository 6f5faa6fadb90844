/*
 * Closes the output first and abandons the context if that fails; otherwise it gives back a
 * fileref made here and releases the context even when giving it back failed, returning that
 * status.
 */
#include "wk3/close.h"

#include "engine/host_calls.h"
#include "engine/status.h"
#include "wk3/failure_cleanup.h"

namespace wk3 {

namespace {

constexpr char own_fileref_prefix[] = "#LN";

bool own_fileref(const char* fileref) {
    // Compares three characters, leaving out the terminating null.
    return !fileref_empty(fileref) &&
           host_text_equal(fileref, own_fileref_prefix, sizeof own_fileref_prefix - 1) == 0;
}

}  // namespace

std::int32_t wk3_close(void* context, wk3_ctl* block) {
    if (block->output_handle != nullptr) {
        if (std::int32_t s = host_file_close(block->output_handle)) return wk3_abandon(context, s);
    }
    std::int32_t s = status::ok;
    // The block knows a fileref it made itself even when the comparison fails.
    const bool own = own_fileref(block->fileref);
    if (own || (block->fileref_made && !fileref_empty(block->fileref))) {
        s = wk3_ctl_deassign(block);
    }
    wk3_ctl_release(context);
    return s;
}

}  // namespace wk3
