// A request its caller got wrong (a name, an option, a value out of range),
// refused before anything is written: exit code 2 for the tools, a status of
// its own for the C API.
#pragma once

#include <stdexcept>

namespace wk3export {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace wk3export
