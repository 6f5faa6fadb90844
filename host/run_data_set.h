// The host's driver of one data set through the engine's methods.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/context.h"
#include "host/data_model.h"

namespace standin {

// The engine's three methods, passed so that the same driver serves the
// linked engine and a loaded library.
struct Methods {
    std::int32_t (*open)(void*);
    std::int32_t (*assign)(void*);
    std::int32_t (*io)(void*);
};

// Drives one whole data set through the three methods, as the host does:
// assign, open, one put-row per row, end of data, close. Stops at the first
// nonzero status and returns it (0 on success). A data set stopped that way
// is ended as the host ends it: when a control block is still in the slot the
// close request is sent (its status ignored), and files still open are
// discarded, so nothing reaches the target.
std::int32_t run_data_set(const Methods& methods, Context& context,
                          const std::vector<std::vector<Value>>& rows);
// The same with rows made one at a time: next_row fills the row it is given
// (the same row each time, as it left it) and returns false after the last.
// What next_row throws ends the data set as a failure does, then passes on.
using NextRow = std::function<bool(std::vector<Value>& row)>;
std::int32_t run_data_set(const Methods& methods, Context& context, const NextRow& next_row);

}  // namespace standin
