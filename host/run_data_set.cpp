// The driver that runs a data set the way the host does.
#include "host/run_data_set.h"

#include <exception>

#include "engine/host_layout.h"
#include "host/host.h"

namespace standin {

namespace {

namespace code = wk3::layout::request;

// The method gets nothing but the context, so the code must be stored there before the call.
std::int32_t request(const Methods& m, Context& context, std::int32_t code) {
    context.set_request(code);
    return m.io(context.get());
}

// next() gives each row in turn, then null.
template <typename NextRowOf>
std::int32_t run_steps(const Methods& m, Context& context, NextRowOf next) {
    if (std::int32_t s = m.assign(context.get())) return s;
    if (std::int32_t s = m.open(context.get())) return s;
    while (const std::vector<Value>* row = next()) {
        // The row stays as it is until the next is asked for.
        context.lend_row(*row);
        if (std::int32_t s = request(m, context, code::put_row)) return s;
    }
    if (std::int32_t s = request(m, context, code::end_of_data)) return s;
    return request(m, context, code::close);
}

template <typename NextRowOf>
std::int32_t run_and_end(const Methods& m, Context& context, NextRowOf next) {
    std::int32_t status = 0;
    std::exception_ptr thrown;
    try {
        status = run_steps(m, context, next);
    } catch (...) {
        // Kept rather than passed on at once, so that a throw from next() gets the same ending as
        // a failed status before it is rethrown.
        thrown = std::current_exception();
    }
    if (status != 0 || thrown) {
        // The result is dropped so that the caller sees the status that stopped the run, not that
        // of the close.
        if (context.control_block() != nullptr) request(m, context, code::close);
        if (Host* host = active_host()) host->discard_open_files();
    }
    if (thrown) std::rethrow_exception(thrown);
    return status;
}

}  // namespace

std::int32_t run_data_set(const Methods& methods, Context& context,
                          const std::vector<std::vector<Value>>& rows) {
    // Counts the rows handed out. The lambda returns pointers into the caller's rows, so none is
    // copied here.
    std::size_t next = 0;
    return run_and_end(methods, context,
                       [&] { return next < rows.size() ? &rows[next++] : nullptr; });
}

std::int32_t run_data_set(const Methods& methods, Context& context, const NextRow& next_row) {
    // Lives outside the lambda because run_steps uses the returned pointer after next() has
    // returned.
    std::vector<Value> row;
    return run_and_end(methods, context, [&] { return next_row(row) ? &row : nullptr; });
}

}  // namespace standin
