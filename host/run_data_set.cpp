// The driver that runs a data set the way the host does.
#include "host/run_data_set.h"

#include "engine/host_layout.h"
#include "host/host.h"

namespace standin {

namespace {

namespace code = wk3::layout::request;

std::int32_t request(const Methods& m, Context& context, std::int32_t code) {
    context.set_request(code);
    return m.io(context.get());
}

std::int32_t run_steps(const Methods& m, Context& context,
                       const std::vector<std::vector<Value>>& rows) {
    if (std::int32_t s = m.assign(context.get())) return s;
    if (std::int32_t s = m.open(context.get())) return s;
    for (const auto& row : rows) {
        context.set_row(row);
        if (std::int32_t s = request(m, context, code::put_row)) return s;
    }
    if (std::int32_t s = request(m, context, code::end_of_data)) return s;
    return request(m, context, code::close);
}

}  // namespace

std::int32_t run_data_set(const Methods& methods, Context& context,
                          const std::vector<std::vector<Value>>& rows) {
    const std::int32_t status = run_steps(methods, context, rows);
    if (status == 0) return 0;
    if (context.control_block() != nullptr) request(methods, context, code::close);
    if (Host* host = active_host()) host->discard_open_files();
    return status;
}

}  // namespace standin
