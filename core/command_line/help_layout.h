// --help's text laid out by code: paragraphs wrapped at a fixed width, and
// the option list with the names in a column of their own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/command_line/option_entry.h"

namespace wk3export::command_line {

// The width --help's lines keep within.
inline constexpr std::size_t help_width = 79;

// `text` in lines of at most `width` columns, broken at blanks only (a
// word longer than a line stands on a line of its own): the first from
// column `first_column`, where the caller's text ends, the others after
// `indent` blanks; each line ends in '\n'. Columns count bytes.
std::string wrapped(std::string_view text, std::size_t first_column, std::size_t indent,
                    std::size_t width = help_width);

// One option's lines: "  -d, --delimiter C" and the help beside it from
// column `help_column`, or two blanks after names that reach it. The long
// name stands after room for a short one where the table has short names.
std::string option_lines(char short_name, std::string_view name, const char* value_name,
                         std::string_view help, std::size_t help_column, bool short_names);

// The table's options as --help lists them, in the table's order.
template <typename Options>
std::string option_list(std::span<const OptionEntry<Options>> table, std::size_t help_column) {
    bool short_names = false;
    for (const OptionEntry<Options>& entry : table) short_names = short_names || entry.short_name;
    std::string list;
    for (const OptionEntry<Options>& entry : table)
        list += option_lines(entry.short_name, entry.name, entry.value_name, entry.help,
                             help_column, short_names);
    return list;
}

}  // namespace wk3export::command_line
