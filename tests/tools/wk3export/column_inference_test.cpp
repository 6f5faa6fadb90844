/*
 * Gives infer_type small columns of raw field values and checks the one type it settles on for
 * each.
 */
#include "tools/wk3export/column_inference.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

struct Case {
    std::vector<std::string_view> values;
    ColumnType type;
};

TEST(ColumnInference, TheWholeColumnDecides) {
    // Empty fields and "." decide nothing, so a column without values is numeric. Kinds that do
    // not agree, such as 12:00 beside 7, make the column character.
    const Case cases[] = {
        {{"1", "2.5", "-3"}, ColumnType::numeric},
        {{"1", "", "."}, ColumnType::numeric},
        {{"", ""}, ColumnType::numeric},
        {{}, ColumnType::numeric},
        {{"1", "x"}, ColumnType::character},
        {{"2024-01-02", "", "1999-12-31"}, ColumnType::date},
        {{"2024-01-02", "2024-01-02T10:00"}, ColumnType::character},
        {{"08:30", "17:45:10"}, ColumnType::time},
        {{"2024-01-02 10:00", "2024-01-03T11:00:30.5"}, ColumnType::datetime},
        {{"2024-02-30"}, ColumnType::character},
        {{"12:00", "7"}, ColumnType::character},
        {{"NA", "1"}, ColumnType::character},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (auto v : c.values) shown += std::string(v) + "|";
        // The words are compared, not the enum values, so a failure can be read.
        EXPECT_EQ(type_word(infer_type(c.values)), std::string(type_word(c.type))) << shown;
    }
}

}  // namespace
}  // namespace wk3export
