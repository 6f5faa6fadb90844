#pragma once

#include <cstdio>
#include <string>

namespace wk3export {

// Why no spool file could be made: the directory tried, a hint on choosing
// another, and the system's reason.
struct SpoolFailure {
    std::string directory;
    std::string hint;
    std::string reason;
};

// An unnamed temporary file opened for reading and writing, gone however the
// run ends: in TMPDIR (or /tmp), on Windows in the user's temporary directory.
// Null, with `failure` filled in, when none can be made.
std::FILE* open_spool_file(SpoolFailure& failure);

}  // namespace wk3export
