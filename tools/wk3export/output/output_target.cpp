#include "tools/wk3export/output/output_target.h"

#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "core/names/name_problem.h"
#include "core/run/part_names.h"
#include "core/usage_error.h"
#include "engine/host_layout.h"

namespace wk3export {
namespace {

// The directory an output name puts the file in, as typed, when it names one.
std::string directory_of(const std::string& typed) {
    const std::string name = common::without_quotes(typed);
    const std::string::size_type base = name.find_last_of("/\\");
    return base == std::string::npos ? std::string() : name.substr(0, base + 1);
}

// The output is a fileref's name, which the host resolves.
bool names_fileref(const std::string& typed, const Options& o) {
    for (const auto& [fileref, path] : o.filerefs)
        if (common::upper(fileref) == common::upper(typed)) return true;
    return false;
}

// An existing name that is no regular file (a device, a FIFO, a directory)
// would be written through, or get a worksheet beside it under another name.
void check_output_kind(const std::string& typed, const Options& o) {
    if (names_fileref(typed, o)) return;
    const std::string name = common::without_quotes(typed);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(name, ec);
    if (ec || !std::filesystem::exists(st) || std::filesystem::is_regular_file(st)) return;
    const char* kind =
        std::filesystem::is_directory(st) ? "a directory"
        : std::filesystem::is_fifo(st)    ? "a FIFO"
        : std::filesystem::is_character_file(st) || std::filesystem::is_block_file(st)
            ? "a device"
            : "not a regular file";
    throw UsageError("the output " + typed + " is " + kind +
                     ": give a file name, - for standard output, or --dry-run to check the "
                     "input without writing");
}

}  // namespace

void check_output_target(const std::string& name, const Options& o) {
    if (name.size() > wk3::layout::name_record::width)
        throw UsageError("the output name is longer than the host's 256 bytes: " + name);
    if (o.dry_run) return;
    if (extension_alone(name))
        throw UsageError("the output " + name +
                         " has no name before its extension: give one, such as out.WK3");
    if (name != "-") {
        check_output_kind(name, o);
        if (const std::string dir = directory_of(name); !dir.empty()) check_output_directory(dir);
    }
    if (o.split) part_name(name, 1);  // another extension is refused before reading
    if (!o.split && name != "-" && !names_fileref(name, o))
        if (const std::string extension = refused_extension(name); !extension.empty())
            throw UsageError("the output " + name + " has the extension \"" + extension +
                             "\": only WK3 files are written");
}

void check_output_directory(const std::string& directory) {
    const char last = directory.empty() ? '\0' : directory.back();
    // Said as typed, with its last separator; asked without it, which would
    // make a file there fail as missing.
    const std::string said = last == '/' || last == '\\' ? directory : directory + "/";
    const std::string named = said.size() > 1 ? said.substr(0, said.size() - 1) : said;
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(named, ec);
    if (!std::filesystem::exists(st)) throw OutputRefused("directory " + said + " does not exist");
    if (!std::filesystem::is_directory(st)) throw OutputRefused(named + " is not a directory");
}

}  // namespace wk3export
