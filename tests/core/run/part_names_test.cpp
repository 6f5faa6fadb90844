#include "core/run/part_names.h"

#include <gtest/gtest.h>

#include "tools/wk3export/cli/options.h"

namespace wk3export {
namespace {

TEST(PartNames, FromTheOutputNameAsTyped) {
    const struct {
        const char* output;
        int k;
        const char* name;
    } cases[] = {
        {"big", 1, "big.WK3"},
        {"big", 2, "big_2.WK3"},
        {"out/big", 3, "out/big_3.WK3"},
        {"big.wk3", 1, "big.wk3"},
        {"big.wk3", 2, "big_2.wk3"},
        {"'my big.WK3'", 2, "my big_2.WK3"},
        {"sales.2024.WK3", 10, "sales.2024_10.WK3"},
        {"dir.d/big", 2, "dir.d/big_2.WK3"},
        {".hidden", 2, ".hidden_2.WK3"},
    };
    for (const auto& c : cases) EXPECT_EQ(part_name(c.output, c.k), c.name) << c.output << c.k;
    EXPECT_THROW(part_name("big.xlsx", 1), UsageError);
    EXPECT_THROW(part_name("sales.2024", 1), UsageError);
}

}  // namespace
}  // namespace wk3export
