// wk3_io: the request method, dispatched by the context's request code.
#include <cstdint>

#include "destination/control_block.h"
#include "engine/call_records.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "wk3/close.h"
#include "wk3/end_of_data.h"
#include "wk3/record_buffer.h"
#include "wk3/row_writer.h"

namespace wk3 {

namespace request = layout::request;

std::int32_t wk3_io(void* context) noexcept {
    wk3_ctl* block = wk3_ctl_of(context);
    // Checked before the switch, so even a refused request reports bad_state when there is no
    // block.
    if (block == nullptr) return status::bad_state;
    // Left uninitialised; begin clears the bytes a record uses.
    record_buffer buffer;
    switch (ctx_i32(context, ctx::request)) {
        // Close is accepted whether or not the data has ended, whereas a row or a second end of
        // data after it gets bad_state.
        case request::close: return wk3_close(context, block);
        case request::refused: return status::request_refused;
        case request::end_of_data:
            if (block->data_ended) return status::bad_state;
            return wk3_end_of_data(buffer, context, block);
        case request::put_row:
            if (block->data_ended) return status::bad_state;
            return wk3_put_row(buffer, context, block);
        // Request codes not listed above succeed and do nothing.
        default: return status::ok;
    }
}

}  // namespace wk3
