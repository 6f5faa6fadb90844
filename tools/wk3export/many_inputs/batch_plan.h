// Several inputs converted into one directory (-O): which file each becomes,
// decided and checked before anything is read or written.
#pragma once

#include <string>
#include <vector>

#include "tools/wk3export/cli/options.h"

namespace wk3export {

struct BatchFile {
    std::string input;   // as typed
    std::string output;  // DIR/NAME.WK3, handed to the engine as typed
};

// Each input's output in `directory`, in the order given. Throws UsageError
// when two inputs would be written to one file, or an output would be an
// input; with `split`, also when an output could be a part of another's
// (NAME_2.WK3 beside NAME.WK3), as the number of parts is known only once
// the input is read.
std::vector<BatchFile> plan_batch(const std::vector<std::string>& inputs,
                                  const std::string& directory, bool split = false);

// The options of one file's run: the batch's, with the file's input and
// output, and the delimiter its own name implies unless -d was given.
Options file_options(const Options& batch, const BatchFile& file);

}  // namespace wk3export
