#include "tools/wk3export/plan/column_selection.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

using Fields = std::vector<std::size_t>;

// The input's names in these tests: a column named "2" that is the fourth,
// and two named alike but for case.
const std::vector<std::string> names = {"id", "Score", "when", "2", "a-b", "Dup", "dup "};

// A null `words` means the choice must be accepted and give `kept`; otherwise it must be refused
// and `kept` is not looked at.
struct Choice {
    const char* name;
    std::vector<std::string> columns, excluded;
    Fields kept;        // when chosen
    const char* words;  // of the refusal, else nullptr
};

class ColumnChoice : public testing::TestWithParam<Choice> {};

TEST_P(ColumnChoice, KeepsTheColumnsNamedOrRefusesSayingWhy) {
    const Choice& c = GetParam();
    Options o;
    o.columns = c.columns;
    o.excluded = c.excluded;
    const InputColumns input(names, o.renames);
    try {
        const ColumnSelection s = select_columns(o, input);
        EXPECT_EQ(c.words, nullptr) << "accepted";
        EXPECT_EQ(s.fields, c.kept);
        EXPECT_EQ(s.all, c.columns.empty() && c.excluded.empty());
    } catch (const UsageError& e) {
        // Stops the test before the search below, which must not be given a null pointer.
        ASSERT_NE(c.words, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
}

// The fourth column is named "2", so "2" alone is ambiguous and refused, while in "2-4" it is a
// number and gives fields 1, 2 and 3. "dup" fits both "Dup" and "dup ", as neither case nor blanks
// at the end tell names apart.
INSTANTIATE_TEST_SUITE_P(
    Lists, ColumnChoice,
    testing::Values(
        Choice{"none_given", {}, {}, {0, 1, 2, 3, 4, 5, 6}, nullptr},
        Choice{"names_in_the_order_given", {"when,id"}, {}, {2, 0}, nullptr},
        Choice{"a_name_matched_as_names_are_told_apart", {"SCORE,When  "}, {}, {1, 2}, nullptr},
        Choice{"numbers_of_the_input", {"3,1"}, {}, {2, 0}, nullptr},
        Choice{"a_range", {"2-4"}, {}, {1, 2, 3}, nullptr},
        Choice{"a_range_the_other_way", {"3-1"}, {}, {2, 1, 0}, nullptr},
        Choice{"a_range_to_the_last", {"id,6-"}, {}, {0, 5, 6}, nullptr},
        Choice{"lists_of_several_options_joined", {"1", "3"}, {}, {0, 2}, nullptr},
        Choice{"a_name_with_a_dash_is_no_range", {"a-b"}, {}, {4}, nullptr},
        Choice{"a_name_that_is_its_own_number", {"when,4"}, {}, {2, 3}, nullptr},
        Choice{"excluded_by_name_number_and_range", {}, {"score,5-7"}, {0, 2, 3}, nullptr},
        Choice{"excluded_twice_is_excluded", {}, {"1-3,3"}, {3, 4, 5, 6}, nullptr},
        Choice{"kept_twice", {"id,1"}, {}, {}, "column 1 (id) is kept twice"},
        Choice{"kept_twice_by_ranges", {"1-3,3-4"}, {}, {}, "column 3 (when) is kept twice"},
        Choice{"an_unknown_name",
               {"id,height"},
               {},
               {},
               "--columns id,height: no column is named height"},
        Choice{"a_number_beyond", {"8"}, {}, {}, "no column 8: the input has 7 columns"},
        Choice{"column_zero", {"0"}, {}, {}, "no column 0"},
        Choice{"a_range_beyond", {"5-9"}, {}, {}, "no column 9 in 5-9"},
        Choice{"an_empty_item", {"1,,2"}, {}, {}, "an empty item"},
        Choice{"a_trailing_comma", {"1,"}, {}, {}, "an empty item"},
        Choice{"a_name_and_another_columns_number",
               {"2"},
               {},
               {},
               "2 is both the name of column 4 (2) and the number of column 2 (Score): give 4 "
               "for the first, Score for the second"},
        Choice{"a_name_of_two_columns", {"dup"}, {}, {}, "more than one column (6, 7)"},
        Choice{"everything_excluded", {}, {"1-"}, {}, "--exclude leaves no column"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnChoice, ARangeThatIsAlsoANameIsRefused) {
    // The third column's name has the form of a range over the first two, so "1-2" has two
    // readings and neither is chosen silently.
    const std::vector<std::string> ranged = {"x", "y", "1-2"};
    Options o;
    o.columns = {"1-2"};
    try {
        (void)select_columns(o, InputColumns(ranged, o.renames));
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("both a range and the name of column 3"),
                  std::string::npos)
            << e.what();
    }
}

// A worksheet's columns at most, of any input's.
TEST(ColumnChoice, KeepsAtMostAWorksheetsColumns) {
    std::vector<std::string> wide;
    for (int k = 0; k < 300; ++k) wide.push_back("c" + std::to_string(k));
    Options o;
    const InputColumns input(wide, o.renames);
    // Of 300 columns, leaving out 44 keeps 256, the most a worksheet takes; leaving out 43 keeps
    // 257.
    o.excluded = {"1-44"};
    EXPECT_EQ(select_columns(o, input).fields.size(), 256u);
    o.excluded = {"1-43"};
    EXPECT_THROW((void)select_columns(o, input), UsageError);
    o.excluded.clear();
    // Column 300 with 1 to 256 makes 257 columns and is refused, though each exists; starting from
    // 2 makes it 256.
    o.columns = {"300,1-256"};
    EXPECT_THROW((void)select_columns(o, input), UsageError);
    o.columns = {"300,2-256"};
    const ColumnSelection s = select_columns(o, input);
    // The kept column keeps its index in the input, 299, and input_width stays the input's 300,
    // not the 256 kept.
    EXPECT_EQ(s.fields.front(), 299u);
    EXPECT_EQ(s.input_width, 300u);
}

// A name that is a number no column has is the name.
TEST(ColumnChoice, ANameBeyondTheNumbersIsAName) {
    const std::vector<std::string> named = {"a", "5", "b"};
    const Assignments none;
    const InputColumns input(named, none);
    // The second argument is the setting as the user wrote it, which opens the message of a
    // refusal. With three columns, "5" can be nothing but the name, "3" is the third column, and
    // "4" is neither.
    EXPECT_EQ(input.find("5", "--type 5=C"), 1u);
    EXPECT_EQ(input.find("3", "--type 3=C"), 2u);
    EXPECT_THROW((void)input.find("4", "--type 4=C"), UsageError);
}

// The COL that advice gives: the name, unless it would name another column
// too, or cannot stand in a list.
TEST(ColumnChoice, AdviceNamesEachColumnSurely) {
    const std::vector<std::string> named = {"id", "3", "x,y", "", "d", "D", "2", "9"};
    const Assignments none;
    const InputColumns input(named, none);
    // "3" is the second column's name but also the third's number, so the advice is 2. "x,y" would
    // split in a list, an empty name cannot be written, and "d" and "D" are alike, so these go by
    // number. "9" is beyond the eight columns and stays a name.
    const std::vector<std::string> cols = {"id", "2", "3", "4", "5", "6", "7", "9"};
    for (std::size_t k = 0; k < named.size(); ++k) EXPECT_EQ(input.col(k), cols[k]) << k;
}

// --type, --format and --date-format: per column kept, the last setting
// naming it, by name or number.
// A column named twice, by name or number, would have one setting replace
// the other without a word.
TEST(ColumnSettings, ByNameOrNumberOncePerColumn) {
    Options o;
    o.columns = {"when,id"};
    const Assignments types = {{"ID", "C"}, {"3", "N"}, {"", "ignored"}};
    const InputColumns input(names, o.renames);
    const ColumnSelection s = select_columns(o, input);
    const std::vector<const std::string*> set = column_settings(types, "--type", input, s);
    ASSERT_EQ(set.size(), 2u);
    ASSERT_NE(set[0], nullptr);
    EXPECT_EQ(set[0], &types[1].second);
    EXPECT_EQ(set[1], &types[0].second);

    const struct {
        Assignments list;
        const char* words;
    } refused[] = {
        {{{"score", "N"}}, "--type score=N: column 2 (Score) is left out by --columns"},
        {{{"height", "N"}}, "--type height=N: no column is named height"},
        {{{"2", "N"}}, "is both the name of column 4"},
        {{{"ID", "C"}, {"3", "N"}, {"1", "N"}},
         "--type 1=N: column 1 (id) has --type C already: give one"},
        {{{"", "C"}, {"", "N"}}, "--type N: every column has --type C already: give one"},
    };
    for (const auto& r : refused) {
        try {
            (void)column_settings(r.list, "--type", input, s);
            ADD_FAILURE() << r.words << ": accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
        }
    }
}

// A COL that is a name --rename gives says that COL is the input's name.
TEST(ColumnSettings, ANewNameIsNoCol) {
    Options o;
    // "points" fits the new name "Points" without regard to case, so the refusal can say which
    // rename it came from.
    o.renames = {{"Score", "Points"}};
    const InputColumns input(names, o.renames);
    try {
        (void)input.find("points", "--type points=N");
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "--type points=N: no column is named points (--rename Score=Points names it so "
                  "in the worksheet; COL is the input's name or number)");
    }
}

}  // namespace
}  // namespace wk3export
