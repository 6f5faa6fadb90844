// Several files converted, each by a run of its own: on POSIX systems in
// `jobs` processes at once, each converting the files it is handed one after
// another, so no two data sets share a host and a file costs no process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/wk3export/many_inputs/batch_plan.h"

namespace wk3export {

struct BatchSettings {
    unsigned jobs = 1;
    bool dry_run = false;  // the last line says "checked", not "converted"
    bool quiet = false;    // no last line when every file went through
    bool json = false;     // --summary json: the last line on standard output is an object
    bool progress = true;  // a progress line where standard error is a terminal (not -q)
};

// Runs `convert` for every file, which prints its lines to standard output
// and standard error and returns its exit status. Each file's lines are
// printed whole, labelled with its input's name, in the order of the files; a
// process that ends during a file's run fails that file alone;
// a last line counts the files converted and those that failed. Returns the
// worst exit status. A termination signal stops every run under way (each
// removes its own temporaries), lets no further one start, and then ends
// this process by the same signal.
int run_batch(const std::vector<BatchFile>& files, const BatchSettings& settings,
              const std::function<int(const BatchFile&)>& convert);

}  // namespace wk3export
