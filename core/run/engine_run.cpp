#include "core/run/engine_run.h"

#include <cstdio>
#include <stdexcept>

#include "common/text.h"
#include "host/status_meaning.h"

namespace wk3export {
namespace {

// The host's name text after assign: the resolved name, blank padded, perhaps
// ended by a NUL and wrapped in the quotes it was typed with.
std::string resolved(const std::string& name_text) {
    std::string name = name_text.substr(0, name_text.find('\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return common::without_quotes(name);
}

void prepare_host(const DataSet& ds, standin::Host& host) {
    for (const auto& [name, value] : ds.options) host.set_option(name, value);
    if (ds.dbcs) host.set_charset(true, 1);
    for (const auto& [name, path] : ds.filerefs) {
        std::int32_t status = host.assign_fileref(name, path);
        if (status != 0)
            throw std::runtime_error("the host refuses the fileref " + name + "=" + path + ": " +
                                     standin::status_in_words(status));
    }
}

}  // namespace

Outcome run(const DataSet& ds, const standin::NextRow& next_row, standin::Host& host,
            const standin::Methods& methods) {
    prepare_host(ds, host);
    standin::Context context(host, ds.name, ds.columns);
    context.set_header_row(ds.names_row);
    context.set_rows_expected(ds.rows_expected);
    context.set_row_cap(ds.row_cap);
    Outcome out;
    out.status = standin::run_data_set(methods, context, next_row);
    if (out.status == 0) out.resolved_name = resolved(context.physical_name());
    return out;
}

Outcome run(const DataSet& ds, standin::Host& host, const standin::Methods& methods) {
    std::size_t next = 0;
    return run(
        ds,
        [&](std::vector<standin::Value>& row) {
            if (next == ds.rows.size()) return false;
            row = ds.rows[next++];
            return true;
        },
        host, methods);
}

std::string failure_line(const standin::Host& host, std::int32_t status) {
    std::string line = host.message(status);
    std::string hex = common::hex_status(status);
    if (line.find(hex) == std::string::npos) line += " (status " + hex + ")";
    return line;
}

}  // namespace wk3export
