/*
 * Sends one finished record to the output handle, sizing the write from the record's length field.
 */
#include "wk3/record_writer.h"

#include "wk3/output_handle.h"

namespace wk3 {

std::int32_t wk3_put_record(wk3_ctl* block, const unsigned char* record) {
    std::int64_t count = record_prefix_size + load_u16(record, record_prefix::length);
    return handle_write(block->output_handle, record, count);
}

}  // namespace wk3
