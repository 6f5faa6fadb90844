// CSV bytes through the reader, column inference and the engine into the
// stand-in, as wk3export drives them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/host_calls.h"
#include "engine/methods.h"
#include "fuzz/fuzz_scratch.h"
#include "tools/wk3export/csv_data_set.h"
#include "tools/wk3export/csv_reader.h"
#include "tools/wk3export/engine_run.h"
#include "tools/wk3export/options.h"
#include "tools/wk3export/text_encoding.h"

namespace {

const std::string old_contents = "an older file";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wk3fuzz::Scratch scratch;
    static const auto encoder = wk3export::make_encoder(wk3export::default_encoding);
    scratch.reset("out.WK3", old_contents);
    // The first byte picks the delimiter and the flags, as options would.
    wk3export::Options options;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty()) {
        const unsigned char pick = static_cast<unsigned char>(bytes[0]);
        options.delimiter = ",;\t|"[pick & 3];
        options.na = (pick & 4) != 0;
        options.names_row = (pick & 8) == 0;
        options.count = (pick & 16) == 0;
        bytes.erase(0, 1);
    }
    wk3export::DataSet data_set;
    try {
        auto records = wk3export::read_csv(bytes, options.delimiter);
        data_set = wk3export::build_data_set(records, options, *encoder).data_set;
    } catch (const wk3export::InputError&) {
        return 0;  // refused with a position: the tool's exit 2
    }
    data_set.name = "out";
    standin::Host host;
    host.record_write_bytes(false);
    wk3::host_vector = host.vector();
    const std::vector<std::string> filerefs = host.assigned_filerefs();
    const standin::Methods engine{&wk3::wk3_open, &wk3::wk3_assign, &wk3::wk3_io};
    const wk3export::Outcome outcome = wk3export::run(data_set, host, engine);
    wk3::host_vector = nullptr;
    wk3fuzz::check_host(host, filerefs);
    wk3fuzz::check_target(scratch.work() / "out.WK3", outcome.status == 0, old_contents);
    wk3fuzz::check_entries(scratch.work(), {"out.WK3"});
    scratch.check_contained();
    return 0;
}
