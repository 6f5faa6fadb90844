// Where the API finds the engine when no path is given: beside its own library.
#pragma once

#include <string>

namespace kvlwk3api {

// The engine library in the directory of the library holding this code.
std::string engine_beside_library();

}  // namespace kvlwk3api
