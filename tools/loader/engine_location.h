// Where a tool finds the engine when no --engine is given: relative to the
// running executable, so a build tree and an install prefix both work without
// any environment variable.
#pragma once

#include <string>

namespace wk3load {

// The directory holding the running executable (no trailing separator).
std::string executable_directory();

// bin/../lib/libkvlwk3db.so on Linux; kvlwk3db.dll beside the program on Windows.
std::string default_engine_path();

}  // namespace wk3load
