// Whether an output can be written, asked before any input is read: the
// engine would only say, after the whole first pass, that it cannot open it.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/wk3export/cli/options.h"

namespace wk3export {

// A directory to write into that is missing or is no directory: the run
// fails (exit 1), where a name typed wrong is a UsageError (exit 2).
struct OutputRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The output name (OUTPUT, -o or the default, "-" for standard output) of a
// run with `options`: its length, its extension, what it names already and
// its directory. Throws UsageError or OutputRefused.
void check_output_target(const std::string& name, const Options& options);

// A directory the output goes into (-O DIR, or an output name's), as typed,
// with or without its last separator. Throws OutputRefused.
void check_output_directory(const std::string& directory);

}  // namespace wk3export
