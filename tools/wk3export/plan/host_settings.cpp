#include "tools/wk3export/plan/host_settings.h"

#include <cstdint>

namespace wk3export {

void set_host_settings(const Options& o, std::size_t rows, DataSet& ds) {
    ds.names_row = o.names_row;
    ds.rows_expected = o.announce_rows ? static_cast<std::int32_t>(rows) : -1;
    ds.filerefs = o.filerefs;
    // Missing numbers are left empty unless --na asks for NA cells.
    if (!o.na) ds.options.emplace_back("SS_MISS", "NULLS");
    ds.options.insert(ds.options.end(), o.host_options.begin(), o.host_options.end());
}

}  // namespace wk3export
