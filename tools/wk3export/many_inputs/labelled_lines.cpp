#include "tools/wk3export/many_inputs/labelled_lines.h"

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "core/encoding/text_encoding.h"

namespace wk3export {

namespace {

// JSON strings hold text: a byte of a name that is no part of a UTF-8
// character is written as Python's surrogateescape reads it, \udc80 to
// \udcff, so that two names that differ stay two texts.
std::string json_name(const std::string& name) {
    std::string out = "\"";
    std::size_t text_from = 0;
    auto text_to = [&](std::size_t end) {
        if (end == text_from) return;
        const std::string quoted = nlohmann::json(name.substr(text_from, end - text_from)).dump();
        out.append(quoted, 1, quoted.size() - 2);
    };
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = decode_utf8(name, i).length;
        if (length != 0) {
            i += length;
            continue;
        }
        text_to(i);
        out += "\\udc" + common::hex(static_cast<unsigned char>(name[i]), 2);
        text_from = ++i;
    }
    text_to(name.size());
    return out + "\"";
}

}  // namespace

std::string labelled_line(const std::string& input, const std::string& line) {
    const std::string tool = "wk3export: ";
    // The run's lines show the name so, one line each; escaping again
    // changes nothing there, and keeps out whatever came through unescaped.
    const std::string shown = common::escaped_controls(input);
    if (line.rfind(shown + ":", 0) == 0) return common::escaped_controls(line);
    if (line.rfind(tool, 0) == 0)
        return tool + shown + ": " + common::escaped_controls(line.substr(tool.size()));
    if (line.size() > 1 && line.front() == '{' && line.back() == '}')
        return "{\"file\":" + json_name(input) + (line == "{}" ? "" : ",") + line.substr(1);
    return shown + ": " + common::escaped_controls(line);
}

}  // namespace wk3export
