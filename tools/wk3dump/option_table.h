// Every option of wk3dump, once: its name, its value, its help and what it
// does. The parser and --help are made from this table; a test checks the
// manual page and the completion against it.
#pragma once

#include <span>

#include "core/command_line/option_entry.h"
#include "tools/wk3dump/options.h"

namespace wk3dump {

using OptionEntry = wk3export::command_line::OptionEntry<Options>;

std::span<const OptionEntry> option_table();

}  // namespace wk3dump
