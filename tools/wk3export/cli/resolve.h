// What was typed, turned into what a run uses: each default the command line
// leaves open is decided here, once.
#pragma once

#include <string>

#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/dialect_sniffer.h"

namespace wk3export {

// Without -d: tab for a file named as tab-separated, ';' beside decimal commas.
void resolve_delimiter(Options& options);

// The encoding the input is read in: --input-encoding as given, else the one
// a UTF-16 or UTF-32 byte-order mark or the NUL bytes at its start show,
// else UTF-8.
struct InputEncoding {
    std::string name;
    std::string found_by;  // "byte-order mark", "NUL bytes", or "" where nothing showed it
    // How it was found, as the run says it ("UTF-16LE by its byte-order mark"), or "".
    std::string said() const;
};
// From the undecoded input's first bytes; `raw` is rewound.
InputEncoding resolve_encoding(ByteSource& raw, const Options& options);

// What the command line fixed of the dialect (input/dialect_sniffer.h).
DialectGiven dialect_given(const Options& options);
// The dialect found, into the options it stands for.
void set_dialect(const Dialect& dialect, Options& options);
// The dialect the decoded input's first records show where the options leave
// it open, set into them; `decoded` is rewound. Throws InputError where the
// records cannot tell it, ReadError and DecodingError.
Dialect resolve_dialect(ByteSource& decoded, Options& options);

// OUTPUT or -o as typed; else the input's name with its last extension
// replaced by the worksheet's (with --dry-run, "-"). Throws UsageError when
// there is none to take.
std::string output_name(const Options& options);

// With -O: `input`'s own output name (as output_name gives it without OUTPUT)
// in `directory`, which is not empty.
std::string output_in_directory(const std::string& input, const std::string& directory);

}  // namespace wk3export
