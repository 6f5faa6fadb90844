// Name resolution over arbitrary output names and fileref paths: the bytes
// up to the first newline are the output name as typed, the rest (when there
// is a newline) the path of a fileref OUT assigned first. A one-row data set
// is written under that name inside the scratch directory, or refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_scratch.h"

namespace {

const std::string old_contents = "an older file";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wk3fuzz::Scratch scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    wk3export::DataSet data_set;
    const std::size_t newline = bytes.find('\n');
    data_set.name = bytes.substr(0, std::min<std::size_t>(newline, 256));
    if (newline != std::string::npos)
        data_set.filerefs.emplace_back("OUT", bytes.substr(newline + 1));
    if (!wk3fuzz::contained_name(data_set.name)) return 0;
    for (const auto& f : data_set.filerefs)
        if (!wk3fuzz::contained_name(f.second)) return 0;
    data_set.columns = {{.name = "N"}, {.name = "T", .type = 'C', .length = 4}};
    data_set.rows = {{standin::Value::number(1), standin::Value::text("abcd")}};
    scratch.reset("old.WK3", old_contents);
    wk3fuzz::run_and_check(data_set, scratch, old_contents);
    return 0;
}
