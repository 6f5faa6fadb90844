// The entries of the host's output handle: the write, and the two end-of-file
// operations that follow it in the operation table.
#pragma once

#include <cstdint>

#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"

namespace wk3 {

namespace handle = layout::output_handle;

inline void* handle_private_data(const void* output) {
    return load_ptr(output, handle::private_data);
}

inline const void* handle_operations(const void* output) {
    return load_ptr(output, handle::operations);
}

// A handle with a table of its own is written through that table with the
// handle itself; otherwise through the operation table with its private data.
// Found once, at open: the handle's tables do not change while it is open.
inline void handle_write_entry(void* output, services::file_write_fn* write, void** target) {
    const void* own = load_ptr(output, handle::own_table);
    if (own != nullptr) {
        *write = load_fn<services::file_write_fn>(own, layout::own_table::write);
        *target = output;
    } else {
        *write =
            load_fn<services::file_write_fn>(handle_operations(output), layout::operations::write);
        *target = handle_private_data(output);
    }
}

// The end-of-file operations always go through the operation table.
[[nodiscard]] inline std::int32_t handle_end_prepare(void* output, void* scratch) {
    return load_fn<services::file_end_fn>(
        handle_operations(output), layout::operations::end_prepare)(handle_private_data(output),
                                                                    scratch);
}

[[nodiscard]] inline std::int32_t handle_end_complete(void* output, void* scratch) {
    return load_fn<services::file_end_fn>(
        handle_operations(output), layout::operations::end_complete)(handle_private_data(output),
                                                                     scratch);
}

}  // namespace wk3
