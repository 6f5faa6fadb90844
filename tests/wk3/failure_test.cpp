// Host failures at every step: the status that comes back, and what is left
// (nothing: no block, no memory, no fileref, no file at the target).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "tests/wk3/writer_fixture.h"

namespace {

using namespace wk3test;
using standin::Service;
using standin::Value;

// Getting exactly this value back shows that the host's status is passed on unchanged and not
// replaced by one of the engine's own.
constexpr std::int32_t injected = 0x0BADF00D;

class FailureTest : public Writer {
protected:
    // A fresh data set: header row, rows not announced, three rows.
    void prepare() {
        // Tests call this repeatedly, so a fault or call count from the previous pass must not
        // leak into the next one.
        host_.clear_faults();
        host_.clear_calls();
        // A failed run deassigns OUT, as expect_nothing_left demands, so it has to be assigned
        // again before the next pass.
        if (!host_.fileref_assigned("OUT")) host_.assign_fileref("OUT", target().string());
        std::filesystem::remove(target());
        make({{.name = "N"}, {.name = "C", .type = 'C', .length = 4}});
        context().set_header_row(true);
    }
    std::int32_t run_rows() {
        return run({{Value::number(1), Value::text("ab")},
                    {Value::number(2), Value::text("cd")},
                    {Value::number(3), Value::text("ef")}});
    }
    // After a failure even the user's fileref and the partly written file are gone, whereas a
    // normal close keeps both.
    void expect_nothing_left() {
        expect_released();
        EXPECT_FALSE(host_.fileref_assigned("OUT"));
        EXPECT_FALSE(std::filesystem::exists(target()));
    }
};

// A run without faults first counts the writes. The same data is then run once per write with just
// that write failing, which covers header, cell and closing records alike.
TEST_F(FailureTest, EveryWriteCanFail) {
    prepare();
    ASSERT_EQ(run_rows(), 0);
    int writes = host_.call_count(Service::file_write);
    // Without a lower bound the loop below could pass while testing next to nothing.
    ASSERT_GT(writes, 20);
    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        prepare();
        host_.fail_call(Service::file_write, n, injected);
        EXPECT_EQ(run_rows(), injected);
        EXPECT_EQ(host_.call_count(Service::file_write), n);  // nothing after the failed one
        EXPECT_EQ(host_.call_count(Service::file_close), 0);  // the output is not closed
        expect_nothing_left();
        // The failure has already released the block, so each later request, close included, gets
        // the status of a closed data set.
        for (std::int32_t code : {0, 1, 2, 3, 4, -1}) {
            EXPECT_EQ(request(code), wk3::status::bad_state) << code;
        }
    }
}

struct StepCase {
    Service service;
    std::int32_t status;  // what the data set returns
};

class FailingStep : public FailureTest, public ::testing::WithParamInterface<StepCase> {};

// Each service fails at its first call within a whole run, and the cleanup must be the same
// whichever step it was.
TEST_P(FailingStep, CleansUp) {
    prepare();
    host_.fail_call(GetParam().service, 1, injected);
    EXPECT_EQ(run_rows(), GetParam().status);
    expect_nothing_left();
}

// A failed allocation comes back as no_memory, while the other services' own status is returned. A
// failing file_close also counts as a failed run, so the target is removed although all records
// were written.
INSTANTIATE_TEST_SUITE_P(Table, FailingStep,
                         ::testing::Values(StepCase{Service::file_open, injected},
                                           StepCase{Service::fileref_info, injected},
                                           StepCase{Service::wide_alloc, wk3::status::no_memory},
                                           StepCase{Service::file_end_prepare, injected},
                                           StepCase{Service::file_end_complete, injected},
                                           StepCase{Service::file_close, injected}));

// Both end operations run while the scratch buffer is held, so their error paths must free it too:
// one allocation, one free.
TEST_F(FailureTest, ScratchBufferIsFreedWhenAnEndStepFails) {
    for (Service s : {Service::file_end_prepare, Service::file_end_complete}) {
        prepare();
        host_.fail_call(s, 1, injected);
        EXPECT_EQ(run_rows(), injected);
        EXPECT_EQ(host_.call_count(Service::wide_alloc), 1);
        EXPECT_EQ(host_.call_count(Service::wide_free), 1);
        EXPECT_EQ(host_.call_count(Service::file_close), 0);  // the output is not closed
    }
}

// Open is called without an earlier assign and so has to create the block itself. When that fails
// it must stop at once, before reading the option or touching a file or fileref.
TEST_F(FailureTest, NoBlockAndNoMemoryForOneStopsTheOpen) {
    prepare();
    host_.fail_call(Service::call_alloc, 1);
    EXPECT_EQ(wk3::wk3_open(context().get()), wk3::status::no_memory);
    EXPECT_EQ(context().control_block(), nullptr);
    EXPECT_EQ(host_.call_count(Service::call_alloc), 1);
    EXPECT_EQ(host_.call_count(Service::option_get), 0);
    EXPECT_EQ(host_.call_count(Service::file_open), 0);
    EXPECT_EQ(host_.call_count(Service::fileref_clear), 0);
}

TEST_F(FailureTest, NoKindTableKeepsTheBlockUntilClose) {
    prepare();
    ASSERT_EQ(assign_out(context().get()), 0);
    // The count starts when the fault is set. The block already exists from assign_out, so the
    // allocation that fails is the one for the column kinds.
    host_.fail_call(Service::call_alloc, 1);
    EXPECT_EQ(wk3::wk3_open(context().get()), static_cast<std::int32_t>(0x80000803u));
    auto* block = static_cast<wk3::wk3_ctl*>(context().control_block());
    // Unlike a failed write, this failure leaves the block with the context, with no kinds and no
    // output handle, and the caller must still send close.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kinds, nullptr);
    EXPECT_EQ(block->output_handle, nullptr);
    EXPECT_EQ(host_.call_count(Service::option_get), 0);
    EXPECT_EQ(host_.call_count(Service::file_open), 0);
    // A row sent anyway is refused, not written through the missing file.
    context().set_row({standin::Value::number(1), standin::Value::text("abcd")});
    context().set_request(code::put_row);
    EXPECT_EQ(wk3::wk3_io(context().get()), wk3::status::bad_state);
    EXPECT_EQ(block->rows_written, 0);
    // The refused row must not release the block, or the close below would have nothing to work
    // on.
    EXPECT_EQ(context().control_block(), block);
    context().set_request(code::close);
    EXPECT_EQ(wk3::wk3_io(context().get()), 0);
    expect_released();
    // Nothing was opened, so this close follows the normal path and the user's fileref survives.
    EXPECT_TRUE(host_.fileref_assigned("OUT"));
}

// Close reports the failed deassignment but finishes its cleanup all the same: the block is
// released and the closed file is kept.
TEST_F(FailureTest, FailedDeassignOfTheOwnFilerefAtClose) {
    prepare();
    ASSERT_EQ(wk3::wk3_ctl_create(context().get()), 0);
    auto* block = static_cast<wk3::wk3_ctl*>(context().control_block());
    // The zeroed name makes the host generate one, so that close treats the fileref as the
    // engine's own and tries to clear it.
    std::memset(block->fileref, 0, 8);
    std::string path = target().string();
    ASSERT_EQ(wk3::host_fileref_assign(block->fileref, path.data(),
                                       static_cast<std::int32_t>(path.size())),
              0);
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    context().set_request(code::end_of_data);
    ASSERT_EQ(wk3::wk3_io(context().get()), 0);
    host_.fail_call(Service::fileref_clear, 1, injected);
    context().set_request(code::close);
    EXPECT_EQ(wk3::wk3_io(context().get()), injected);
    expect_released();
    EXPECT_TRUE(std::filesystem::exists(target()));  // the file itself was closed
}

}  // namespace
