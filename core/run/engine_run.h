// Driving one data set through the engine's methods with the host stand-in,
// as the host does: its settings first, then assign, open, rows, end, close.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_set/data_set.h"
#include "host/host.h"
#include "host/run_data_set.h"

namespace wk3export {

struct Outcome {
    std::int32_t status = 0;
    std::string resolved_name;  // the output name the engine resolved, on success
};

// The data set's settings and columns with rows from `next_row`, one reused
// row at a time. Throws std::runtime_error when the host refuses a fileref of
// the data set, and what next_row throws (nothing is written then).
Outcome run(const DataSet& data_set, const standin::NextRow& next_row, standin::Host& host,
            const standin::Methods& methods);
// The rows the data set holds.
Outcome run(const DataSet& data_set, standin::Host& host, const standin::Methods& methods);

// The host's sentence for a failure status, with the status as 0x%08x in it.
std::string failure_line(const standin::Host& host, std::int32_t status);

}  // namespace wk3export
