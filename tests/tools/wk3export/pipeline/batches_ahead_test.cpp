#include "tools/wk3export/pipeline/batches_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace wk3export {
namespace {

struct Numbers {
    std::vector<int> values;
};

// Batches of three numbers from 0 up to (not including) `end`, then a
// failure when `fail_at` is reached.
BatchesAhead<Numbers>::Fill counting(int end, int fail_at, std::atomic<int>& filled) {
    return [=, &filled, next = 0](Numbers& batch) mutable {
        batch.values.clear();
        ++filled;
        while (batch.values.size() < 3 && next < end) {
            if (next == fail_at) throw std::runtime_error("fault at " + std::to_string(next));
            batch.values.push_back(next++);
        }
        return next < end;
    };
}

std::vector<int> drain(BatchesAhead<Numbers>& ahead) {
    std::vector<int> seen;
    while (Numbers* batch = ahead.next())
        seen.insert(seen.end(), batch->values.begin(), batch->values.end());
    return seen;
}

TEST(BatchesAhead, HandsOverEveryBatchInOrder) {
    for (int end : {0, 1, 3, 4, 100}) {
        std::atomic<int> filled = 0;
        BatchesAhead<Numbers> ahead(counting(end, -1, filled));
        std::vector<int> expected;
        for (int i = 0; i < end; ++i) expected.push_back(i);
        EXPECT_EQ(drain(ahead), expected) << end;
        EXPECT_EQ(ahead.next(), nullptr);
    }
}

// A fault reaches the caller after the values read before it, the fault's
// own batch among them, and only once.
TEST(BatchesAhead, AFaultComesInItsPlace) {
    std::atomic<int> filled = 0;
    BatchesAhead<Numbers> ahead(counting(100, 7, filled));
    std::vector<int> seen;
    try {
        for (;;) {
            Numbers* batch = ahead.next();
            ASSERT_NE(batch, nullptr);
            seen.insert(seen.end(), batch->values.begin(), batch->values.end());
        }
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fault at 7");
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ahead.next(), nullptr);
}

// Left early, the reader stops with the batches it could fill ahead: it
// never runs more than the slots ahead of the caller.
TEST(BatchesAhead, StopsWhenLeftEarly) {
    std::atomic<int> filled = 0;
    {
        BatchesAhead<Numbers> ahead(counting(1000000, -1, filled));
        ASSERT_NE(ahead.next(), nullptr);
        ASSERT_NE(ahead.next(), nullptr);
    }
    EXPECT_LE(filled.load(), 2 + 3);
}

}  // namespace
}  // namespace wk3export
