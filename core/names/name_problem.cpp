#include "core/names/name_problem.h"

#include "common/text.h"
#include "destination/control_block.h"
#include "destination/path_parts.h"

namespace wk3export {

namespace {

constexpr std::size_t most_name_bytes = wk3::ctl_name_width;
constexpr std::size_t most_extension_bytes = wk3::extension_capacity - 1;  // and its NUL

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string name_problem(const std::string& typed, const std::filesystem::path& directory) {
    const std::string name = common::without_quotes(trimmed(typed));
    if (name.empty()) return "the name is empty";
    const std::filesystem::path path(name);
    const std::string file = path.filename().string();
    if (file.empty()) return "the name ends in a directory, not a file";
    const std::size_t dot = file.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    if (has_extension && file.size() - dot - 1 > most_extension_bytes)
        return "its extension \"" + file.substr(dot + 1) + "\" is " +
               std::to_string(file.size() - dot - 1) + " bytes, more than the " +
               std::to_string(most_extension_bytes) + " an extension may have";
    const std::string whole =
        (path.is_absolute() ? path : directory / path).string() + (has_extension ? "" : ".WK3");
    if (whole.size() > most_name_bytes)
        return "as a path with its directory and extension (" + whole.substr(0, 24) +
               "...) it is " + std::to_string(whole.size()) + " bytes, more than the " +
               std::to_string(most_name_bytes) + " the host's name holds";
    return {};
}

bool extension_alone(const std::string& typed) {
    const std::string name = common::without_quotes(typed);
    const std::string::size_type base = name.find_last_of("/\\");
    return common::upper(base == std::string::npos ? name : name.substr(base + 1)) == ".WK3";
}

std::string refused_extension(const std::string& typed) {
    const std::string name = common::without_quotes(trimmed(typed));
    const std::string::size_type base = name.find_last_of("/\\");
    const std::string file = base == std::string::npos ? name : name.substr(base + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    const std::string extension = file.substr(dot + 1);
    return extension.empty() || common::upper(extension) == "WK3" ? std::string() : extension;
}

}  // namespace wk3export
