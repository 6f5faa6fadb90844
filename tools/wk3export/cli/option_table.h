// Every option of wk3export, once: its names, its value, its help and what
// it does. The parser and --help are made from this table; a test checks the
// manual page and the completion against it.
#pragma once

#include <span>
#include <string>

#include "tools/wk3export/cli/options.h"

namespace wk3export {

struct OptionSpec {
    const char* name;        // "--delimiter"
    char short_name;         // 'd', or 0
    const char* value_name;  // "C" for an option that takes a value, nullptr for a flag
    const char* help;        // its --help text, lines apart by '\n'
    void (*effect)(Options& options, const std::string& value);  // value empty for a flag
};

std::span<const OptionSpec> option_table();

// The entry named by "--name" or "-x", or nullptr.
const OptionSpec* find_option(const std::string& name);

}  // namespace wk3export
