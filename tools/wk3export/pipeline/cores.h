// The cores this process may run on: a thread of its own pays only where
// another core can take it.
#pragma once

#include <cstddef>

namespace wk3export {

// At least 1.
std::size_t cores_available();

}  // namespace wk3export
