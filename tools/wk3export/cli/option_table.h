// Every option of wk3export, once: its names, its value, its help and what
// it does. The parser and --help are made from this table; a test checks the
// manual page and the completion against it.
#pragma once

#include <span>
#include <string>

#include "core/command_line/option_entry.h"
#include "tools/wk3export/cli/options.h"

namespace wk3export {

using OptionEntry = command_line::OptionEntry<Options>;

std::span<const OptionEntry> option_table();

// The entry named by "--name" or "-x", or nullptr.
const OptionEntry* find_option(const std::string& name);

}  // namespace wk3export
