// Creation and release of the per-data-set block through the host's per-call
// memory table; the stand-in's accounting shows what was left behind.
#include "destination/control_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/call_records.h"
#include "engine/host_calls.h"
#include "engine/status.h"
#include "host/context.h"
#include "host/host.h"
#include "tests/support/service_vector_test.h"

namespace {

using namespace wk3;

// The name has three leading blanks, ten characters and two trailing blanks. The three columns
// give the descriptor count that the release of the kind table depends on.
class ControlBlock : public wk3test::ServiceVectorTest<> {
protected:
    standin::Context context_{host_, "   out/report  ", {{"A"}, {"B"}, {"C"}}};
};

TEST_F(ControlBlock, NewBlockHoldsTheNameAsGivenAndNothingElse) {
    ASSERT_EQ(wk3_ctl_create(context_.get()), status::ok);
    const wk3_ctl* block = wk3_ctl_of(context_.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block->eye_catcher, 5), "WK3DB");
    EXPECT_EQ(std::string(block->name, 256), context_.physical_name());
    EXPECT_EQ(block->name_length, 13);  // leading blanks count, trailing ones do not
    EXPECT_TRUE(fileref_empty(block->fileref));
    EXPECT_EQ(block->output_handle, nullptr);
    EXPECT_EQ(block->rows_written, 0);
    EXPECT_EQ(block->column_count, 0);
    EXPECT_EQ(block->kinds, nullptr);
    // One allocation of the block's size: creation does not allocate the kind table.
    EXPECT_EQ(host_.call_memory_use(), (standin::MemoryUse{1, sizeof(wk3_ctl)}));

    wk3_ctl_release(context_.get());
    EXPECT_EQ(context_.control_block(), nullptr);
    EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
}

// The changed host name must not reach the block, and the single allocation shows that the second
// call returned early instead of replacing it.
TEST_F(ControlBlock, SecondCreationKeepsTheExistingBlock) {
    ASSERT_EQ(wk3_ctl_create(context_.get()), status::ok);
    void* first = context_.control_block();
    context_.set_physical_name("other");
    EXPECT_EQ(wk3_ctl_create(context_.get()), status::ok);
    EXPECT_EQ(context_.control_block(), first);
    EXPECT_EQ(std::string(wk3_ctl_of(context_.get())->name, 15), "   out/report  ");
    EXPECT_EQ(host_.call_count(standin::Service::call_alloc), 1);
    // This fixture has no destructor that releases the block, so each test that creates one
    // releases it itself.
    wk3_ctl_release(context_.get());
}

// Nothing is released at the end because a failed creation leaves no block behind.
TEST_F(ControlBlock, FailedAllocationLeavesTheSlotEmpty) {
    host_.fail_call(standin::Service::call_alloc, 1);
    EXPECT_EQ(wk3_ctl_create(context_.get()), status::no_memory);
    EXPECT_EQ(context_.control_block(), nullptr);
    EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
}

// Creation leaves column_count at 0, so the size of 3 passed when the table is freed has to come
// from the context's three columns, not from the block.
TEST_F(ControlBlock, ReleaseFreesTheKindTableWithTheDescriptorCount) {
    ASSERT_EQ(wk3_ctl_create(context_.get()), status::ok);
    wk3_ctl* block = wk3_ctl_of(context_.get());
    // Taken from the same per-call memory that the release gives it back to; otherwise the
    // accounting below would not return to zero.
    block->kinds = static_cast<std::uint8_t*>(
        host_alloc(ctx_call_memory(context_.get()), 3, layout::call_alloc_flags));
    ASSERT_NE(block->kinds, nullptr);
    wk3_ctl_release(context_.get());
    EXPECT_EQ(context_.control_block(), nullptr);
    EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
    const auto frees = host_.calls_of(standin::Service::call_free);
    ASSERT_EQ(frees.size(), 2u);
    // The table goes first, as its pointer is stored in the block and would be lost with it.
    EXPECT_EQ(frees[0].number, 3);
    EXPECT_EQ(frees[1].number, static_cast<std::int64_t>(sizeof(wk3_ctl)));
}

// Lets callers release without knowing whether a block was ever created.
TEST_F(ControlBlock, ReleaseWithAnEmptySlotDoesNothing) {
    wk3_ctl_release(context_.get());
    EXPECT_EQ(host_.call_count(standin::Service::call_free), 0);
}

}  // namespace
