// One option of a tool's command line: its names, its value, its help and
// what it does to the tool's options. Each tool keeps a table of these; its
// parser, its --help and the check of its manual page and completion are
// made from that table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wk3export::command_line {

using Words = std::span<const std::string_view>;

template <typename Options>
struct OptionEntry {
    const char* name;        // "--delimiter"
    char short_name;         // 'd', or 0
    const char* value_name;  // "C" for an option that takes a value, nullptr for a flag
    const char* help;        // its --help text as one paragraph, wrapped when shown
    void (*effect)(Options& options, const std::string& value);  // value empty for a flag
    // The words the value is one of, or those the documentation offers; none
    // for a value of the user's own.
    Words (*values)() = nullptr;
};

}  // namespace wk3export::command_line
