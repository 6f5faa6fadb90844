// The one road by which bytes reach the output file: a whole record per write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "destination/control_block.h"
#include "wk3/output_handle.h"
#include "wk3/record_buffer.h"

namespace wk3 {

// Writes the record at the start of `record`, whose body is `body_length`
// bytes (so body_length + 4 in all), through the block's output handle (its
// write entry as open found it): 0, or the host's status unchanged. Inline:
// every record passes here.
[[nodiscard]] inline std::int32_t wk3_put_sized(wk3_ctl* block, const unsigned char* record,
                                                std::size_t body_length) {
    const auto count = static_cast<std::int64_t>(record_prefix_size + body_length);
    return block->write(block->write_target, record, count, layout::write_mode);
}

// The same with the body length the record's prefix states.
[[nodiscard]] inline std::int32_t wk3_put_record(wk3_ctl* block, const unsigned char* record) {
    return wk3_put_sized(block, record, load_u16(record, record_prefix::length));
}

[[nodiscard]] inline std::int32_t put(wk3_ctl* block, const record_buffer& buffer) {
    return wk3_put_record(block, buffer.record());
}

}  // namespace wk3
