// CSV bytes through the reader, column inference and the engine into the
// stand-in, as wk3export drives them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/host_calls.h"
#include "engine/methods.h"
#include "fuzz/fuzz_scratch.h"
#include "tools/wk3export/byte_source.h"
#include "tools/wk3export/csv_data_set.h"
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
        // And the forms the values are read in: a marker list, a named date
        // form for every column that matches it, another date order.
        if (pick & 32) options.missing = wk3export::MissingMarkers::from_list("-,?,''");
        if (pick & 64) options.date_formats = {{"", "%Y%m%d %H:%M%z"}};
        if (pick & 128) options.date_order = wk3export::DateOrder::dmy;
        bytes.erase(0, 1);
    }
    wk3export::MemorySource source(std::move(bytes));
    wk3export::CsvPlan plan;
    try {
        plan = wk3export::survey_csv(source, options, *encoder);
    } catch (const wk3export::InputError&) {
        return 0;  // refused with a position: the tool's exit 2
    }
    plan.data_set.name = "out";
    standin::Host host;
    wk3::host_vector = host.vector();
    const std::vector<std::string> filerefs = host.assigned_filerefs();
    const standin::Methods engine{&wk3::wk3_open, &wk3::wk3_assign, &wk3::wk3_io};
    wk3export::Outcome outcome;
    bool refused_midway = false;
    try {
        wk3export::CsvRows rows(source, plan, options, *encoder,
                                [](const wk3export::InputError&) {});
        outcome = wk3export::run(
            plan.data_set, [&](std::vector<standin::Value>& row) { return rows.next(row); }, host,
            engine);
    } catch (const wk3export::InputError&) {
        refused_midway = true;  // the second pass found what the first did not
    }
    if (refused_midway) wk3fuzz::broken("the second pass refused what the first accepted");
    wk3::host_vector = nullptr;
    wk3fuzz::check_host(host, filerefs);
    wk3fuzz::check_target(scratch.work() / "out.WK3", outcome.status == 0, old_contents);
    wk3fuzz::check_entries(scratch.work(), {"out.WK3"});
    scratch.check_contained();
    return 0;
}
