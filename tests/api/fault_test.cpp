// Every host call of a writer's finish made to fail in turn: the status is
// the API's, the message says it, nothing reaches the output and, under the
// sanitizer build, nothing leaks; a run the fault misses writes the clean file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/writer.h"
#include "include/kvlwk3/write.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using standin::Service;

void fill(kvlwk3api::Writer& w) {
    const std::string format = "date";
    w.add_column("n", false, 0, nullptr);
    w.add_column("t", true, 0, nullptr);
    w.add_column("d", false, 0, &format);
    for (int row = 0; row < 3; ++row) {
        w.put_number(kvlwk3api::ValueKind::number, row);
        w.put_text("row " + std::to_string(row));
        w.put_missing();
    }
}

kvlwk3api::WriterOptions options() {
    kvlwk3api::WriterOptions o;
    o.engine = ENGINE_LIBRARY;
    o.sync = false;
    return o;
}

// What the engine still holds of the host once a data set ended.
void expect_nothing_held(standin::Host& host) {
    EXPECT_EQ(host.call_memory_use(), standin::MemoryUse{});
    EXPECT_EQ(host.wide_memory_use(), standin::MemoryUse{});
    EXPECT_EQ(host.open_file_count(), 0);
    EXPECT_EQ(host.open_dir_count(), 0);
    EXPECT_EQ(host.memory_errors(), std::vector<std::string>{});
}

TEST(WriterFaults, EveryFailedHostCallIsAStatusAndLeavesNothing) {
    wk3test::ScratchDir dir("kvlwk3api-faults");
    const std::string out = (dir / "out").string();
    int calls[standin::service_count] = {};
    {
        kvlwk3api::Writer w(out, options());
        fill(w);
        w.finish({}, [&](standin::Host& host) {
            for (int s = 0; s < standin::service_count; ++s)
                calls[s] = host.call_count(static_cast<Service>(s));
            expect_nothing_held(host);
        });
    }
    const std::string clean = wk3test::read_file(out + ".WK3");
    fs::remove(out + ".WK3");
    int failures = 0;
    for (int s = 0; s < standin::service_count; ++s) {
        const Service service = static_cast<Service>(s);
        for (int nth = 1; nth <= calls[s]; ++nth) {
            SCOPED_TRACE(std::string(standin::service_name(service)) + " call " +
                         std::to_string(nth));
            kvlwk3api::Writer w(out, options());
            fill(w);
            try {
                w.finish([&](standin::Host& host) { host.fail_call(service, nth); },
                         expect_nothing_held);
            } catch (const kvlwk3api::Refusal& r) {
                ++failures;
                EXPECT_EQ(r.status, KVLWK3_ENGINE_FAILED);
                EXPECT_NE(r.engine_status, 0);
                EXPECT_STRNE(r.what(), "");
                // A deassignment refused after the close finds the file in place.
                if (service == Service::fileref_clear && fs::exists(out + ".WK3")) {
                    EXPECT_EQ(wk3test::read_file(out + ".WK3"), clean);
                    fs::remove(out + ".WK3");
                }
                EXPECT_FALSE(fs::exists(out + ".WK3"));
                continue;
            }
            // A fault the engine passes over still gives the clean file, but
            // for an option it cannot read, which it takes as not set.
            if (service != Service::option_get) {
                EXPECT_EQ(wk3test::read_file(out + ".WK3"), clean);
            }
            fs::remove(out + ".WK3");
        }
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
