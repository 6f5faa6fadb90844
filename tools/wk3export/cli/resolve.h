// What was typed, turned into what a run uses: each default the command line
// leaves open is decided here, once.
#pragma once

#include <string>

#include "tools/wk3export/cli/options.h"

namespace wk3export {

// Without -d: tab for a file named as tab-separated, ';' beside decimal commas.
void resolve_delimiter(Options& options);

// What the command line fixed of the dialect (input/dialect_sniffer.h).
DialectGiven dialect_given(const Options& options);
// The dialect found, into the options it stands for.
void set_dialect(const Dialect& dialect, Options& options);

// OUTPUT or -o as typed; else the input's name with its last extension
// replaced by the worksheet's (with --dry-run, "-"). Throws UsageError when
// there is none to take.
std::string output_name(const Options& options);

// With -O: `input`'s own output name (as output_name gives it without OUTPUT)
// in `directory`, which is not empty.
std::string output_in_directory(const std::string& input, const std::string& directory);

}  // namespace wk3export
