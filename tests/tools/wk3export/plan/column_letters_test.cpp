/*
 * Checks column letters, counted from 0, where they roll over or grow: 25 is Z, 26 is AA and 255
 * is IV.
 */
#include "tools/wk3export/plan/column_letters.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(ColumnLetters, TheWorksheetsOwnNames) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {255, "IV"},
    };
    for (const auto& [index, letters] : cases) EXPECT_EQ(column_letters(index), letters) << index;
}

}  // namespace
}  // namespace wk3export
