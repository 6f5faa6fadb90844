// The batch's progress line: what it says, and that it is written over and
// taken away, or never written at all.
#include <sstream>

#include <gtest/gtest.h>

#include "tools/wk3export/many_inputs/progress_line.h"

namespace wk3export {
namespace progress_cases {
namespace {

TEST(BatchProgress, SaysDoneOfAllFailuresAndTheFileUnderWay) {
    EXPECT_EQ(batch_progress(3, 10, 1, "c.csv", false),
              "wk3export: 3 of 10 files, 1 failed; converting c.csv");
    EXPECT_EQ(batch_progress(0, 1, 0, "a.csv", true),
              "wk3export: 0 of 1 file, 0 failed; checking a.csv");
    EXPECT_EQ(batch_progress(2, 2, 0, "", false), "wk3export: 2 of 2 files, 0 failed");
}

TEST(ProgressLine, IsWrittenOverAndTakenAway) {
    std::ostringstream out;
    {
        ProgressLine line(out, true);
        line.show("one");
        line.show("two");
        line.clear();
        line.clear();  // nothing shown: nothing to take away
        line.show("three");
    }
    EXPECT_EQ(out.str(), "\r\033[Kone\r\033[Ktwo\r\033[K\r\033[Kthree\r\033[K");
}

TEST(ProgressLine, WritesNothingWhereItIsNotShown) {
    std::ostringstream out;
    {
        ProgressLine line(out, false);
        line.show("one");
        line.clear();
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace progress_cases
}  // namespace wk3export
