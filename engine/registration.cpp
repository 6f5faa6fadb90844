/*
 * Puts the engine's open, assign and io entry points into the method table the host's engine
 * record points to, which must exist before the call.
 */
#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"
#include "engine/methods.h"

namespace wk3 {

std::int32_t wk3_install(void*, void* engine_record) noexcept {
    void* table = load_ptr(engine_record, layout::engine_record::method_table);
    store_fn<services::method_fn>(table, layout::method_entry::open, &wk3_open);
    store_fn<services::method_fn>(table, layout::method_entry::assign, &wk3_assign);
    store_fn<services::method_fn>(table, layout::method_entry::io, &wk3_io);
    return 0;
}

}  // namespace wk3
