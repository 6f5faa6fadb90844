#include "core/command_line/help_layout.h"

namespace wk3export::command_line {

std::string wrapped(std::string_view text, std::size_t first_column, std::size_t indent,
                    std::size_t width) {
    std::string out;
    std::size_t column = first_column;
    bool line_empty = true;
    std::size_t at = text.find_first_not_of(' ');
    while (at != std::string_view::npos) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        if (!line_empty && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) out += ' ', ++column;
        out += word;
        column += word.size();
        line_empty = false;
        at = text.find_first_not_of(' ', end);
    }
    out += '\n';
    return out;
}

std::string option_lines(char short_name, std::string_view name, const char* value_name,
                         std::string_view help, std::size_t help_column, bool short_names) {
    std::string names = short_name    ? std::string("  -") + short_name + ", "
                        : short_names ? "      "
                                      : "  ";
    names += name;
    if (value_name) names += std::string(" ") + value_name;
    names.append(names.size() < help_column ? help_column - names.size() : 2, ' ');
    return names + wrapped(help, names.size(), help_column);
}

}  // namespace wk3export::command_line
