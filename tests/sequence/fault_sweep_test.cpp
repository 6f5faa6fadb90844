// Every host call of a whole data set, from the bare name to the closed file,
// made to fail in turn: each failure must end with the memory tables back to
// zero, no directory left open, no misuse of a service, and either a complete
// file or none at all (an old target left as it was, no temporary behind).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "host/context.h"
#include "host/host.h"
#include "host/run_data_set.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tools/wk3dump/wk3_reader.h"

namespace {

namespace fs = std::filesystem;
using standin::Service;

const std::string old_contents = "an older file";

class FaultSweep : public ::testing::Test {
protected:
    FaultSweep() { fs::create_directories(dir_ / "out"); }

    fs::path target() const { return dir_ / "out/report.WK3"; }

    // One whole data set on a fresh host; `fault` may arrange a failure.
    std::int32_t run(const std::function<void(standin::Host&)>& fault) {
        wk3test::write_file(target(), old_contents);
        host_.reset();  // one host at a time
        host_ = std::make_unique<standin::Host>();
        standin::Host& host = *host_;
        wk3::host_vector = host.vector();
        host.set_option("SS_MISS", "nulls");
        standin::Context context(host, (dir_ / "out/report").generic_string(),
                                 {{.name = "ID"},
                                  {.name = "HIRED", .format = "DATE"},
                                  {.name = "NAME", .type = 'C', .length = 6}});
        context.set_header_row(true);
        context.set_rows_expected(2);
        fault(host);
        const std::vector<std::vector<standin::Value>> rows = {
            {standin::Value::number(1), standin::Value::number(0), standin::Value::text("Ann   ")},
            {standin::Value::number(2), standin::Value::number(366),
             standin::Value::text("Bo    ")}};
        const standin::Methods engine{&wk3::wk3_open, &wk3::wk3_assign, &wk3::wk3_io};
        std::int32_t status = standin::run_data_set(engine, context, rows);
        wk3::host_vector = nullptr;
        return status;
    }

    std::string target_contents() const { return wk3test::read_file(target()); }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "out"))
            if (e.path().filename() != "report.WK3") names.push_back(e.path().filename().string());
        return names;
    }

    wk3test::ScratchDir dir_{"wk3sweep"};
    std::unique_ptr<standin::Host> host_;
};

TEST_F(FaultSweep, EveryFailingHostCallLeavesNothingBehind) {
    ASSERT_EQ(run([](standin::Host&) {}), 0);
    const std::string clean_file = target_contents();
    ASSERT_NE(clean_file, old_contents);
    std::vector<int> counts;
    for (int s = 0; s < standin::service_count; ++s)
        counts.push_back(host_->call_count(static_cast<Service>(s)));

    // What a failure may surface as: the host's own status; the engine's status
    // for a failed allocation, a failed build, a refused directory or a refused
    // output; or, when a split the engine does not check comes back empty, the
    // refusal of the empty name that follows.
    const std::set<std::int32_t> expected = {0,
                                             standin::injected_status,
                                             wk3::status::no_memory,
                                             wk3::status::no_directory,
                                             wk3::status::output_refused,
                                             wk3::status::path_build_failed,
                                             wk3::status::bad_name};
    int failures_seen = 0;
    for (int s = 0; s < standin::service_count; ++s) {
        const auto service = static_cast<Service>(s);
        for (int n = 1; n <= counts[static_cast<std::size_t>(s)]; ++n) {
            SCOPED_TRACE(std::string(standin::service_name(service)) + " call " +
                         std::to_string(n));
            // The build service reports its failure as -1, as the engine expects.
            const std::int32_t injected =
                service == Service::path_build ? -1 : standin::injected_status;
            const std::int32_t status =
                run([&](standin::Host& h) { h.fail_call(service, n, injected); });
            const standin::Host* host = host_.get();
            EXPECT_TRUE(expected.count(status)) << std::hex << status;
            EXPECT_EQ(host->call_memory_use(), standin::MemoryUse{});
            EXPECT_EQ(host->wide_memory_use(), standin::MemoryUse{});
            EXPECT_EQ(host->memory_errors(), std::vector<std::string>{});
            EXPECT_EQ(host->open_dir_count(), 0);
            EXPECT_EQ(host->open_file_count(), 0);
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            if (status == 0) {
                // A failure the engine may ignore: the file is whole and readable.
                EXPECT_NO_THROW(wk3dump::parse_records(target_contents()));
            } else if (service == Service::fileref_clear && target_contents() == clean_file) {
                // The deassignment after a successful close: the file is done.
                ++failures_seen;
            } else {
                ++failures_seen;
                EXPECT_EQ(target_contents(), old_contents);
            }
        }
    }
    EXPECT_GT(failures_seen, 20);
}

}  // namespace
