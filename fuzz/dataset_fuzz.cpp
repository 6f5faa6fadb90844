// A data-set description (JSON) through its reader and the engine into the
// stand-in. Names and fileref paths that could leave the scratch directory
// are skipped; the engine must keep every other name inside it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "tools/wk3export/plan/dataset_file.h"

namespace {

const std::string old_contents = "an older file";

// A data set that would write more than a worksheet holds is not run: the
// checks of the engine's own bounds live in its tests.
bool runnable(const wk3export::DataSet& ds) {
    if (!wk3fuzz::contained_name(ds.name)) return false;
    for (const auto& [name, path] : ds.filerefs)
        if (!wk3fuzz::contained_name(path) || !wk3fuzz::contained_name(name)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wk3fuzz::Scratch scratch;
    scratch.reset("old.WK3", old_contents);
    wk3export::DataSet data_set;
    try {
        data_set =
            wk3export::parse_data_set(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const wk3export::InputError&) {
        return 0;  // refused with a position: the tool's exit 2
    }
    if (!runnable(data_set)) return 0;
    wk3fuzz::run_and_check(data_set, scratch, old_contents);
    return 0;
}
