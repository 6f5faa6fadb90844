// The command line of wk3dump.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/usage_error.h"

namespace wk3dump {

using wk3export::UsageError;

struct Options {
    bool help = false;
    bool version = false;
    bool cells = false;                   // the cell grid as CSV, not the records
    bool raw = false;                     // with cells: numbers as stored
    std::optional<std::string> encoding;  // with cells: the labels' code page
    std::string path;                     // "-" for standard input
};

// args excludes the program name. Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

std::string help_text();

}  // namespace wk3dump
