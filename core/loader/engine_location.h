// Where a tool finds the engine when no --engine is given: relative to the
// running executable, so a build tree and an install prefix both work without
// any environment variable.
#pragma once

#include <string>
#include <vector>

namespace wk3load {

// The directory holding the running executable (no trailing separator).
std::string executable_directory();

// The places looked at, in order: on Linux the install's library directory
// relative to its program directory, then the build tree's bin/../lib (one
// place when the two agree); on Windows kvlwk3db.dll beside the program.
std::vector<std::string> engine_candidates();

// The first candidate that exists, or the first when none does (so that the
// load fails naming the place an install would use).
std::string default_engine_path();

}  // namespace wk3load
