#include "core/run/part_names.h"

#include "common/text.h"
#include "core/usage_error.h"

namespace wk3export {

std::string part_name(const std::string& output, int k) {
    const std::string name = common::without_quotes(output);
    std::string::size_type base = name.find_last_of("/\\");
    std::string::size_type start = base == std::string::npos ? 0 : base + 1;
    std::string::size_type dot = name.rfind('.');
    std::string stem = name, extension = ".WK3";
    if (dot != std::string::npos && dot > start) {
        stem = name.substr(0, dot), extension = name.substr(dot);
        if (common::upper(extension) != ".WK3")
            throw UsageError("the output " + output + " has the extension \"" +
                             extension.substr(1) + "\": only WK3 files are written");
    }
    return k == 1 ? stem + extension : stem + "_" + std::to_string(k) + extension;
}

}  // namespace wk3export
