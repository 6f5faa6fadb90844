/*
 * Chooses the label's place by how the line begins, testing for the input's name first so that a
 * line already labelled gets no second label.
 */
#include "tools/wk3export/batch/labelled_lines.h"

#include <nlohmann/json.hpp>

namespace wk3export {

std::string labelled_line(const std::string& input, const std::string& line) {
    const std::string tool = "wk3export: ";
    if (line.rfind(input + ":", 0) == 0) return line;
    if (line.rfind(tool, 0) == 0) return tool + input + ": " + line.substr(tool.size());
    if (line.size() > 1 && line.front() == '{' && line.back() == '}') {
        // dump quotes and escapes the name; with replace, bytes that are not UTF-8 become U+FFFD
        // instead of raising an exception.
        const std::string name =
            nlohmann::json(input).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return "{\"file\":" + name + (line == "{}" ? "" : ",") + line.substr(1);
    }
    return input + ": " + line;
}

}  // namespace wk3export
