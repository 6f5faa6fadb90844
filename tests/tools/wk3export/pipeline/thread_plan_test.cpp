#include "tools/wk3export/pipeline/thread_plan.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// Each pass takes a thread of its own only where another core can take it,
// and pass one's blocks at most three surveying threads beside the calling one.
TEST(ThreadPlan, ThreadsAsTheCoresAllow) {
    struct Case {
        std::size_t cores, block_threads;
        bool records_ahead, numbers_ahead, rows_ahead;
    };
    const Case cases[] = {
        {1, 0, false, false, false}, {2, 0, true, false, true}, {3, 2, true, true, true},
        {4, 3, true, true, true},    {64, 3, true, true, true},
    };
    for (const Case& c : cases) {
        const ThreadPlan plan = thread_plan(c.cores);
        EXPECT_EQ(plan.block_threads, c.block_threads) << c.cores;
        EXPECT_EQ(plan.records_ahead, c.records_ahead) << c.cores;
        EXPECT_EQ(plan.numbers_ahead, c.numbers_ahead) << c.cores;
        EXPECT_EQ(plan.rows_ahead, c.rows_ahead) << c.cores;
    }
}

// A small input takes no thread beside the calling one, whatever the cores;
// one of unknown size (standard input) plans as a large one.
TEST(ThreadPlan, ASmallInputTakesNoThread) {
    const struct {
        std::optional<std::uint64_t> bytes;
        bool threads;
    } cases[] = {
        {79, false},
        {small_input_bytes - 1, false},
        {small_input_bytes, true},
        {std::uint64_t{1} << 30, true},
        {std::nullopt, true},
    };
    for (std::size_t cores : {2, 15})
        for (const auto& c : cases) {
            const ThreadPlan plan = thread_plan(cores, c.bytes);
            const bool any = plan.block_threads > 0 || plan.records_ahead || plan.numbers_ahead ||
                             plan.rows_ahead;
            EXPECT_EQ(any, c.threads) << cores << " cores, " << c.bytes.value_or(0) << " bytes";
        }
}

}  // namespace
}  // namespace wk3export
