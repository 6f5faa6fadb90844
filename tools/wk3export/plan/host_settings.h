// What the command line asks of the host, into the data set it is to hold.
#pragma once

#include <cstddef>

#include "core/data_set/data_set.h"
#include "tools/wk3export/cli/options.h"

namespace wk3export {

// The data set's host settings of a CSV of `rows` rows: the names row, the
// announced row count, the filerefs and the host options.
void set_host_settings(const Options& options, std::size_t rows, DataSet& data_set);

}  // namespace wk3export
