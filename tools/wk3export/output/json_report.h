// What a run says about itself under --summary json, one JSON object per
// line on one stream: the input's dialect first, then each warning and each
// column (inference/column_summary.h), the parts of --split, and last the
// run's outcome.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/wk3export/input/dialect_sniffer.h"

namespace wk3export {

// {"dialect":{"encoding":...,"encoding_found":...,"delimiter":...,...}}
std::string dialect_json(const std::string& encoding, const std::string& encoding_found,
                         const Dialect& dialect, bool decimal_comma);

// {"warning":"..."}
std::string warning_json(const std::string& text);

// {"part":"out_2.WK3","rows":N} and {"removed":"out_3.WK3"}
std::string part_json(const std::string& path, std::size_t rows);
std::string removed_json(const std::string& path);

struct RunOutcome {
    std::string input;                  // as the summary names it
    std::optional<std::string> output;  // the file written, "<stdout>"; none under --dry-run
    std::size_t files = 1;              // with --split, the parts
    std::size_t rows = 0;
    int columns = 0;
    int calendar_columns = 0;
};

// {"input":...,"output":...,"rows":...,"columns":...,"calendar_columns":...}
std::string outcome_json(const RunOutcome& outcome);

}  // namespace wk3export
