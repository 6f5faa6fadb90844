// The engine's side of an output file: open through a fileref, write through
// the table the handle offers, the two end operations, the close.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bytes.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"

namespace hosttest {

inline const void* operations(void* h) {
    return wk3::load_ptr(h, wk3::layout::output_handle::operations);
}
inline void* private_data(void* h) {
    return wk3::load_ptr(h, wk3::layout::output_handle::private_data);
}

// The write as the engine makes it: the own table when the handle has one.
inline std::int32_t write(void* handle, const std::string& bytes, int mode = 2) {
    namespace layout = wk3::layout;
    const void* own = wk3::load_ptr(handle, layout::output_handle::own_table);
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (own != nullptr)
        return wk3::load_fn<wk3::services::file_write_fn>(own, layout::own_table::write)(
            handle, bytes.data(), count, mode);
    return wk3::load_fn<wk3::services::file_write_fn>(
        operations(handle), layout::operations::write)(private_data(handle), bytes.data(), count,
                                                       mode);
}
inline std::int32_t end_op(void* handle, std::size_t entry, void* scratch) {
    return wk3::load_fn<wk3::services::file_end_fn>(operations(handle), entry)(private_data(handle),
                                                                               scratch);
}
inline std::int32_t prepare(void* h, void* s) {
    return end_op(h, wk3::layout::operations::end_prepare, s);
}
inline std::int32_t complete(void* h, void* s) {
    return end_op(h, wk3::layout::operations::end_complete, s);
}

// Opens the file of the fileref (8 bytes, blank padded) as the engine does.
inline std::int32_t open_output(const std::string& fileref8, void** handle) {
    namespace layout = wk3::layout;
    unsigned char options[layout::open_options::size] = {};
    wk3::store_u32(options, layout::open_options::kind, layout::open_options::kind_value);
    wk3::store_u32(options, layout::open_options::mode, layout::open_options::mode_value);
    wk3::store_u32(options, layout::open_options::buffer_size, 2042);
    *handle = nullptr;
    return wk3::host_file_open(handle, fileref8.data(), options);
}

// A whole output: open, bytes, both end operations, close; the first failure.
inline std::int32_t write_whole_file(const std::string& fileref8, const std::string& bytes) {
    char scratch[4096] = {};
    void* h = nullptr;
    if (std::int32_t s = open_output(fileref8, &h)) return s;
    std::int32_t status = write(h, bytes);
    if (status == 0) status = prepare(h, scratch);
    if (status == 0) status = complete(h, scratch);
    const std::int32_t closed = wk3::host_file_close(h);
    return status != 0 ? status : closed;
}

}  // namespace hosttest
