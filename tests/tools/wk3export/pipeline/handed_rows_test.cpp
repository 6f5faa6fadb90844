#include "tools/wk3export/pipeline/handed_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wk3export {
namespace {

using standin::Value;

// Each row comes out as it was converted, and the caller's row takes its
// place, storage and all: a batch filled again converts into the rows the
// caller gave back, and nothing is copied either way.
TEST(HandedRows, HandsEachRowOverAndTakesTheCallersInItsPlace) {
    HandedRows rows;
    std::vector<Value> caller = {Value::text("left over", 30)};
    std::vector<const Value*> given_back(3);
    for (int round = 0; round < 2; ++round) {
        rows.clear();
        EXPECT_EQ(rows.size(), 0u);
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<Value>& row = rows.next_row();
            if (round == 1) {
                EXPECT_EQ(row.data(), given_back[i]) << i;
            }
            row.assign(2, Value::number(0));
            row[0] = Value::number(static_cast<double>(i + 10 * round));
            row[1] = Value::text(std::string(i + 1, 'x'), 8);
            rows.add();
        }
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            given_back[i] = caller.data();
            rows.hand_over(i, caller);
            ASSERT_EQ(caller.size(), 2u) << i;
            EXPECT_EQ(caller[0].num, static_cast<double>(i + 10 * round)) << i;
            EXPECT_EQ(caller[1].bytes, std::string(i + 1, 'x') + std::string(7 - i, ' ')) << i;
            EXPECT_EQ(caller[1].length, 8) << i;
        }
    }
}

}  // namespace
}  // namespace wk3export
