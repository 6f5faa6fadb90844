// Every host call of a whole data set, from the bare name to the closed file,
// made to fail in turn, over several kinds of data set. The host's driver is
// not used: it tidies up after a failure, and what matters is what the engine
// itself leaves at that moment. So after each failure the sweep checks the
// control block's presence against what the method's failure rules say, the
// memory still held, the filerefs still assigned (none made by the engine
// once its block is gone) and the files still open; only then does it end the
// data set as the host would and check that nothing reached the target. A run
// that ends in 0 must have written exactly the clean run's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "host/context.h"
#include "host/host.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
namespace status = wk3::status;
using standin::Column;
using standin::Service;
using standin::Value;

const std::string old_contents = "an older file";
const std::string user_ref = "OUTREF";
const double missing = std::numeric_limits<double>::quiet_NaN();

struct Scenario {
    const char* label;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    bool header_row = false;
    std::int32_t rows_expected = -1;
    bool nulls = false;         // SS_MISS=NULLS
    bool user_fileref = false;  // the name is the user's fileref OUTREF

    friend void PrintTo(const Scenario& s, std::ostream* os) { *os << s.label; }
};

const Scenario scenarios[] = {
    {.label = "HeaderRowKnownCount",
     .columns = {{.name = "ID"}, {.name = "NAME", .type = 'C', .length = 6}},
     .rows = {{Value::number(1), Value::text("Ann   ")}, {Value::number(2), Value::text("Bo    ")}},
     .header_row = true,
     .rows_expected = 2},
    {.label = "UnknownCount",
     .columns = {{.name = "X"}, {.name = "Y"}},
     .rows = {{Value::number(1), Value::number(2)},
              {Value::number(3), Value::number(missing)},
              {Value::number(5), Value::number(6)}}},
    {.label = "NullsOption",
     .columns = {{.name = "N"}, {.name = "T", .type = 'C', .length = 4}},
     .rows = {{Value::number(missing), Value::text("    ")},
              {Value::number(7), Value::text("ab  ")}},
     .header_row = true,
     .nulls = true},
    {.label = "UserFileref",
     .columns = {{.name = "A"}},
     .rows = {{Value::number(1)}, {Value::number(2)}},
     .rows_expected = 2,
     .user_fileref = true},
    {.label = "DatesAndLabels",
     .columns = {{.name = "D", .format = "DATE"},
                 {.name = "T", .format = "TIME"},
                 {.name = "S", .format = "DATETIME"},
                 {.name = "L", .type = 'C', .length = 5}},
     .rows = {{Value::number(0), Value::number(43200), Value::number(86400.5),
               Value::text("first")},
              {Value::number(366), Value::number(0), Value::number(-86400), Value::text("last ")}},
     .header_row = true},
};

enum class Method { assign, open, io };

// What one run left: the status, the method that returned it, and what the
// engine itself had left behind before the host ended the data set.
struct Outcome {
    std::int32_t status = 0;
    Method method = Method::io;
    bool block_left = false;
    standin::MemoryUse call_memory;
    standin::MemoryUse wide_memory;
    std::vector<std::string> engine_refs;  // "#LN" filerefs assigned
    std::string block_ref;                 // the block's fileref, when a block is left
    bool user_ref_left = false;
    int files_open = 0;
    bool file_opened = false;  // host_file_open succeeded
    bool file_closed = false;  // and host_file_close too
    std::string resolved;      // the host's name text after the run, trimmed
    // After the host ended the data set:
    std::int32_t host_close = 0;
    standin::MemoryUse call_memory_after;
    std::vector<std::string> engine_refs_after;
    std::vector<std::string> misuse;
};

std::string trimmed(std::string text) {
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ref_name(const char* field) { return trimmed(std::string(field, 8)); }

class FaultSweep : public ::testing::TestWithParam<Scenario> {
protected:
    FaultSweep() : previous_(fs::current_path()) {
        fs::create_directories(dir_ / "out");
        // A name that is resolved as a path lands here, not in the build tree.
        fs::current_path(dir_ / "out");
    }
    ~FaultSweep() override {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }

    fs::path target() const { return dir_ / "out/report.WK3"; }

    std::vector<std::string> engine_refs() const {
        std::vector<std::string> refs = host_->assigned_filerefs();
        std::erase_if(refs, [](const std::string& r) { return r.rfind("#LN", 0) != 0; });
        return refs;
    }

    // One data set on a fresh host, stopped at the first failure.
    Outcome run(const Scenario& sc, const std::function<void(standin::Host&)>& fault) {
        for (const auto& e : fs::directory_iterator(dir_ / "out")) fs::remove_all(e.path());
        wk3test::write_file(target(), old_contents);
        host_.reset();  // one host at a time
        host_ = std::make_unique<standin::Host>();
        standin::Host& host = *host_;
        host.record_calls(true);  // the opens, closes and clears are read back
        wk3::host_vector = host.vector();
        if (sc.nulls) host.set_option("SS_MISS", "nulls");
        if (sc.user_fileref) host.assign_fileref(user_ref, target().generic_string());
        const std::string name =
            sc.user_fileref ? user_ref : (dir_ / "out/report").generic_string();
        standin::Context context(host, name, sc.columns);
        context.set_header_row(sc.header_row);
        context.set_rows_expected(sc.rows_expected);
        fault(host);

        Outcome r;
        auto step = [&](Method m, std::int32_t s) {
            r.method = m;
            r.status = s;
            return s == 0;
        };
        auto request = [&](std::int32_t code) {
            context.set_request(code);
            return step(Method::io, wk3::wk3_io(context.get()));
        };
        bool ok = step(Method::assign, wk3::wk3_assign(context.get())) &&
                  step(Method::open, wk3::wk3_open(context.get()));
        for (std::size_t i = 0; ok && i < sc.rows.size(); ++i) {
            context.set_row(sc.rows[i]);
            ok = request(wk3::layout::request::put_row);
        }
        ok = ok && request(wk3::layout::request::end_of_data) &&
             request(wk3::layout::request::close);

        const auto* block = static_cast<const wk3::wk3_ctl*>(context.control_block());
        r.block_left = block != nullptr;
        if (block != nullptr) r.block_ref = ref_name(block->fileref);
        r.call_memory = host.call_memory_use();
        r.wide_memory = host.wide_memory_use();
        r.engine_refs = engine_refs();
        r.user_ref_left = host.fileref_assigned(user_ref);
        r.files_open = host.open_file_count();
        for (const standin::Call& c : host.calls_of(Service::file_open))
            r.file_opened = r.file_opened || c.result == 0;
        for (const standin::Call& c : host.calls_of(Service::file_close))
            r.file_closed = r.file_closed || c.result == 0;
        r.resolved = trimmed(context.physical_name());

        // The host ends the data set: a block still in the slot gets its close.
        if (block != nullptr) {
            context.set_request(wk3::layout::request::close);
            r.host_close = wk3::wk3_io(context.get());
        }
        host.discard_open_files();
        r.call_memory_after = host.call_memory_use();
        r.engine_refs_after = engine_refs();
        r.misuse = host.memory_errors();
        wk3::host_vector = nullptr;
        return r;
    }

    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "out"))
            if (e.path().filename() != "report.WK3") names.push_back(e.path().filename().string());
        return names;
    }

    wk3test::ScratchDir dir_{"wk3sweep"};
    fs::path previous_;
    std::unique_ptr<standin::Host> host_;
};

// Whether the failure rules keep the block: a work buffer of the name's
// resolution that could not be had, a refused output, no kind table at open.
bool block_kept(const Outcome& r, Service service) {
    switch (r.method) {
        case Method::assign:
            return r.status == status::output_refused ||
                   (r.status == status::no_memory && service == Service::wide_alloc);
        case Method::open: return r.status == status::no_memory;
        case Method::io: return false;
    }
    return false;
}

TEST_P(FaultSweep, EachFailureLeavesWhatTheRulesSayAndNoMore) {
    const Scenario& sc = GetParam();
    const Outcome clean = run(sc, [](standin::Host&) {});
    ASSERT_EQ(clean.status, 0);
    const std::string clean_file = wk3test::read_file(target());
    ASSERT_NE(clean_file, old_contents);
    std::vector<int> counts;
    for (int s = 0; s < standin::service_count; ++s)
        counts.push_back(host_->call_count(static_cast<Service>(s)));
    // Without its option value the data set is written as if SS_MISS were unset.
    std::string file_without_option = clean_file;
    if (sc.nulls) {
        Scenario plain = sc;
        plain.nulls = false;
        ASSERT_EQ(run(plain, [](standin::Host&) {}).status, 0);
        file_without_option = wk3test::read_file(target());
    }

    // What a failure may surface as: the host's own status; the engine's status
    // for a failed allocation, a failed build, a refused directory, extension
    // or output; or, when a split the engine does not check comes back empty,
    // the refusal of the empty name that follows.
    const std::set<std::int32_t> expected = {0,
                                             standin::injected_status,
                                             status::no_memory,
                                             status::no_directory,
                                             status::bad_extension,
                                             status::output_refused,
                                             status::path_build_failed,
                                             status::bad_name};
    int points = 0;
    int failures = 0;
    for (int s = 0; s < standin::service_count; ++s) {
        const auto service = static_cast<Service>(s);
        for (int n = 1; n <= counts[static_cast<std::size_t>(s)]; ++n) {
            ++points;
            SCOPED_TRACE(std::string(standin::service_name(service)) + " call " +
                         std::to_string(n));
            // The build service reports its failure as -1, as the engine expects.
            const std::int32_t injected =
                service == Service::path_build ? -1 : standin::injected_status;
            const Outcome r = run(sc, [&](standin::Host& h) { h.fail_call(service, n, injected); });
            EXPECT_TRUE(expected.count(r.status)) << std::hex << r.status;
            EXPECT_EQ(r.misuse, std::vector<std::string>{});
            EXPECT_EQ(r.wide_memory, standin::MemoryUse{});
            EXPECT_EQ(host_->open_dir_count(), 0);

            // A deassignment the host refused may leave that one fileref.
            std::string refused_clear;
            if (service == Service::fileref_clear) {
                refused_clear = host_->calls_of(Service::fileref_clear)[n - 1].text;
            }
            auto stray = [&](std::vector<std::string> refs, const std::string& named) {
                std::erase_if(refs, [&](const std::string& ref) {
                    return ref == refused_clear || (!named.empty() && ref == named);
                });
                return refs;
            };

            if (r.status == 0) {
                EXPECT_FALSE(r.block_left);
                EXPECT_EQ(r.call_memory, standin::MemoryUse{});
                EXPECT_EQ(stray(r.engine_refs, {}), std::vector<std::string>{});
                EXPECT_EQ(r.files_open, 0);
                const std::string& want =
                    service == Service::option_get ? file_without_option : clean_file;
                EXPECT_EQ(wk3test::read_file(r.resolved), want) << r.resolved;
                if (fs::path(r.resolved) != target()) {
                    EXPECT_EQ(wk3test::read_file(target()), old_contents);
                }
                continue;
            }
            ++failures;
            EXPECT_EQ(r.block_left, block_kept(r, service)) << std::hex << r.status;
            if (r.block_left) {
                EXPECT_EQ(r.call_memory, (standin::MemoryUse{1, sizeof(wk3::wk3_ctl)}));
                // Only the fileref the block names may be the engine's own.
                EXPECT_EQ(stray(r.engine_refs, r.block_ref), std::vector<std::string>{});
                EXPECT_EQ(r.host_close, 0);
            } else {
                EXPECT_EQ(r.call_memory, standin::MemoryUse{});
                EXPECT_EQ(stray(r.engine_refs, {}), std::vector<std::string>{});
            }
            EXPECT_EQ(r.call_memory_after, standin::MemoryUse{});
            EXPECT_EQ(stray(r.engine_refs_after, {}), std::vector<std::string>{});
            // The engine never closes the output on a failure path: the host
            // finds it open and discards it.
            if (service != Service::file_close) {
                const bool left_open =
                    r.file_opened && !r.file_closed && r.method != Method::assign;
                EXPECT_EQ(r.files_open, left_open ? 1 : 0);
            }
            if (sc.user_fileref && service != Service::fileref_clear) {
                // Ended only where the directory is missing or the clean-up
                // after a failed open or request deassigns whatever it names.
                const bool ended = r.status == status::no_directory ||
                                   (r.method != Method::assign && !r.block_left);
                EXPECT_EQ(r.user_ref_left, !ended);
            }
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            const bool closed_then_failed = service == Service::fileref_clear &&
                                            r.method == Method::io && r.file_opened &&
                                            wk3test::read_file(target()) == clean_file;
            if (!closed_then_failed) {
                EXPECT_EQ(wk3test::read_file(target()), old_contents);
            }
        }
    }
    std::printf("[ sweep    ] %s: %d call points swept, %d of them failures\n", sc.label, points,
                failures);
    EXPECT_GT(failures, 20);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweep, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
