// The built wk3export choosing the input's columns (--columns, --exclude),
// naming them by name or number in every option, and renaming them
// (--rename, --fix-names): what reaches the worksheet, read back.
#include <map>

#include <gtest/gtest.h>

#include "core/reading/wk3_reader.h"
#include "tests/tools/wk3export/cell_kinds.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

using Grid = std::map<std::pair<int, int>, wk3dump::Cell>;

// Runs the exporter on inputs written under path() and reads the worksheet back as a map from
// (row, column) to cell. A missing value has no cell, so the tests look for one with count(),
// while at() throws, and so fails the test, when a wanted cell is absent.
class ColumnChoice : public ScratchTest {
protected:
    ToolResult exporter(std::vector<std::string> args) {
        // The list is taken by value, so putting --engine in front does not touch the caller's
        // options, which the tables below keep for reuse.
        args.insert(args.begin(), {"--engine", engine});
        return run(tool, args);
    }
    Grid grid(const std::string& file) {
        Grid g;
        for (const wk3dump::Cell& c : wk3dump::cells(wk3dump::read_file(path(file).string())))
            g[{c.row, c.column}] = c;
        return g;
    }
    // The names row of a worksheet.
    std::vector<std::string> names(const std::string& file) {
        std::vector<std::string> out;
        // The map is ordered by row, then column, so the cells of row 0 come out in worksheet
        // order. A column without a name cell would be passed over and the later names would move
        // up.
        for (const auto& [at, cell] : grid(file))
            if (at.first == 0) out.push_back(cell.text);
        return out;
    }
};

// c1 ... cN, and rows whose value in column k of row r is 1000 r + k.
std::string wide_csv(int columns, int rows) {
    std::string s;
    for (int k = 1; k <= columns; ++k) s += (k > 1 ? ",c" : "c") + std::to_string(k);
    s += "\n";
    for (int r = 1; r <= rows; ++r) {
        // For two columns and one row the text is "c1,c2\n1001,1002\n". With fewer than 1000
        // columns a value tells both its row and its column, so a cell taken from the wrong place
        // shows in the number itself.
        for (int k = 1; k <= columns; ++k) s += (k > 1 ? "," : "") + std::to_string(1000 * r + k);
        s += "\n";
    }
    return s;
}

TEST_F(ColumnChoice, AnInputWiderThanAWorksheetGivesTheColumnsChosen) {
    write_file(path("wide.csv"), wide_csv(300, 3));
    // One list mixes a name, a number and a range, and puts the last column first: the output must
    // follow the list, not the input.
    ToolResult r = exporter({"--columns", "c300,1,150-152", "wide.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(": 3 rows, 5 columns"), std::string::npos) << r.out;
    // The summary counts columns as the input does: c300 is the worksheet's first column but is
    // still called column 300.
    EXPECT_NE(r.err.find("wide.csv: column 300 (c300): number"), std::string::npos) << r.err;
    EXPECT_EQ(names("out.WK3"), (std::vector<std::string>{"c300", "c1", "c150", "c151", "c152"}));
    const Grid g = grid("out.WK3");
    // kept[j] is the input column that lands in worksheet column j, so row 2 of worksheet column 0
    // must hold 1000 * 2 + 300 = 2300.
    const int kept[] = {300, 1, 150, 151, 152};
    for (int row = 1; row <= 3; ++row)
        for (int j = 0; j < 5; ++j) {
            ASSERT_EQ(g.at({row, j}).kind, N) << row << "," << j;
            EXPECT_EQ(g.at({row, j}).number, 1000 * row + kept[j]) << row << "," << j;
        }

    // The limit is tried from both sides with the 300 columns. Excluding 1-44 leaves 256, which
    // fits, and excluding 1-43 leaves 257, which does not; in the same way 45- keeps 256 and 44-
    // keeps 257. With no choice at all the refusal points at field 257, the first that has no
    // place.
    const struct {
        std::vector<std::string> options;
        int exit_code;
        const char* words;
    } cases[] = {
        {{},
         2,
         "wide.csv:1: field 257 (c257): more than 256 fields: a worksheet has 256 "
         "columns (--columns or --exclude keeps fewer"},
        {{"--exclude", "1-44"}, 0, nullptr},
        {{"--exclude", "1-43"}, 2, "wk3export: --exclude keeps 257 columns: a worksheet has 256"},
        {{"--columns", "45-"}, 0, nullptr},
        {{"--columns", "44-"}, 2, "wk3export: --columns keeps 257 columns"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        // The cases share one output name, which the check after the loop relies on.
        args.insert(args.end(), {"-q", "wide.csv", "limit"});
        ToolResult run = exporter(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        if (c.words) {
            // rfind with position 0 can match only at the start, so the message must begin with
            // these words but may go on after them.
            EXPECT_EQ(run.err.rfind(c.words, 0), 0u) << run.err;
        }
    }
    // The last case is refused, so what is read here was left by an earlier one that succeeded.
    // Both of those start at c45, whose value in row 1 is 1045; a file written by the refused 44-
    // would show 1044.
    EXPECT_EQ(grid("limit.WK3").at({1, 0}).number, 1045);
}

// Every row is checked against the header, in the columns left out too.
TEST_F(ColumnChoice, RowsAreCheckedAgainstTheWholeHeader) {
    std::string csv = wide_csv(300, 2);
    // Searching back from size - 2 steps over the final newline and finds the start of the last
    // row. Its first ten characters are "2001,2002,"; with ",1" put in after them the row reads
    // "2001,2002,,12003,2004" and so on. One more comma makes 301 fields, and the first field, the
    // only one chosen below, stays good.
    write_file(path("long.csv"), csv + csv.substr(csv.rfind('\n', csv.size() - 2) + 1, 10) + ",1" +
                                     csv.substr(csv.rfind('\n', csv.size() - 2) + 11));
    ToolResult r = exporter({"--columns", "1", "long.csv", "out"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("this row has 301 fields, the header 300"), std::string::npos) << r.err;
    // The last row lacks only c, which is not chosen, and still the refusal names c as the first
    // field missing.
    write_file(path("short.csv"), "a,b,c\n1,2,3\n4,5\n");
    r = exporter({"--columns", "1", "short.csv", "out"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("short.csv:3: field 3 (c): this row has 2 fields"), std::string::npos)
        << r.err;
    // Both refused runs were given the name out, and neither may leave a worksheet behind.
    EXPECT_FALSE(fs::exists(path("out.WK3")));
}

// Choosing every column in its order writes what choosing none writes: the
// fields taken one by one give the same cells as the record whole.
TEST_F(ColumnChoice, EveryColumnChosenInOrderGivesTheSameBytes) {
    // The columns cover number, text, date, time, datetime and a score with decimals. A quoted
    // comma, accented letters, empty fields and a lone "." are there because a field taken singly
    // could be handled differently from one in a whole record.
    write_file(path("in.csv"),
               "id,name,hired,start,stamp,score\n"
               "1,Chlo\xC3\xA9,1960-01-01,12:00,1960-01-01T12:00,1.5\n"
               "2,\"Smith, J\",1900-03-01,00:00:30,2099-12-31 23:59,\n"
               "3,Z\xC3\xBCrich,,06:00,.,-2.5\n");
    ASSERT_EQ(exporter({"-q", "in.csv", "plain"}).exit_code, 0);
    ASSERT_EQ(exporter({"-q", "--columns", "1-", "in.csv", "all"}).exit_code, 0);
    // A name followed by a range must come to the same full list as the open range 1- above.
    ASSERT_EQ(exporter({"-q", "--columns", "id,2-6", "in.csv", "listed"}).exit_code, 0);
    const std::string plain = read_file(path("plain.WK3"));
    EXPECT_EQ(read_file(path("all.WK3")), plain);
    EXPECT_EQ(read_file(path("listed.WK3")), plain);
    // In another order the columns follow, each with its own type.
    ASSERT_EQ(exporter({"-q", "--columns", "score,hired,name", "in.csv", "moved"}).exit_code, 0);
    const Grid g = grid("moved.WK3");
    // In this worksheet column 0 is score, 1 is hired and 2 is name; row numbers still follow the
    // input.
    EXPECT_EQ(g.at({1, 0}).number, 1.5);
    // January gives 31, February 29 with the day the worksheet counts in 1900, and the first of
    // March makes 61.
    EXPECT_EQ(g.at({2, 1}).number, 61);  // 1900-03-01 as a worksheet serial number
    EXPECT_EQ(g.at({3, 2}).text, "Z\x81rich");
    EXPECT_EQ(g.count({3, 1}), 0u);  // a missing date: no cell
}

// A COL is a name, case and trailing blanks aside, or the input's number
// (before any column is left out); a name that is another column's number
// is refused.
TEST_F(ColumnChoice, EveryOptionNamesAColumnByNameOrNumber) {
    write_file(path("in.csv"), "id,Score,3,when,2\n007,5,6,20240102,08\n");
    const struct {
        const char* name;
        std::vector<std::string> options;
        int exit_code;
        const char* said;  // in the JSON summary, or the refusal's start
    } cases[] = {
        {"type_by_number",
         {"--type", "1=N"},
         0,
         "{\"field\":1,\"name\":\"id\",\"type\":\"number\""},
        {"type_by_name_case_aside",
         {"--type", "score =C"},
         0,
         "{\"field\":2,\"name\":\"Score\",\"type\":\"text\""},
        {"a_name_that_is_its_own_number",
         {"--type", "3=C"},
         0,
         "{\"field\":3,\"name\":\"3\",\"type\":\"text\""},
        {"format_by_number_after_a_choice",
         {"--columns", "4,1", "--type", "1=N", "--format", "1=fixed.2"},
         0,
         "{\"field\":1,\"name\":\"id\",\"type\":\"number\",\"format\":\"fixed.2\""},
        {"date_format_by_number",
         {"--date-format", "4=%Y%m%d"},
         0,
         "{\"field\":4,\"name\":\"when\",\"type\":\"date\""},
        // Advice names a column so that it cannot be taken for another.
        {"advice_by_number_where_the_name_is_another_columns_number",
         {},
         0,
         "because of '08' on line 2 (a leading zero, as identifiers have: --type 5=N reads "
         "numbers)"},
        {"the_name_of_one_and_number_of_another",
         {"--type", "2=C"},
         2,
         "wk3export: --type 2=C: 2 is both the name of column 5 (2) and the number of column 2 "
         "(Score): give 5 for the first, Score for the second"},
        {"ambiguous_though_one_is_left_out",
         {"--exclude", "score", "--format", "2=fixed"},
         2,
         "wk3export: --format 2=fixed: 2 is both"},
        {"a_number_beyond_the_input",
         {"--type", "9=C"},
         2,
         "wk3export: --type 9=C: no column 9: the input has 5 columns"},
        {"a_setting_of_a_column_left_out",
         {"--columns", "1", "--format", "when=date"},
         2,
         "wk3export: --format when=date: column 4 (when) is left out by --columns"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--summary", "json", "in.csv", "out"});
        ToolResult r = exporter(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        if (c.exit_code != 0) {
            EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << c.name << ": " << r.err;
        } else {
            // Every line of the summary on one stream, standard output.
            EXPECT_NE(r.out.find(c.said), std::string::npos) << c.name << ": " << r.out;
        }
    }
    // Read as the summary says.
    ASSERT_EQ(
        exporter({"-q", "--type", "1=N", "--date-format", "4=%Y%m%d", "in.csv", "out"}).exit_code,
        0);
    const Grid g = grid("out.WK3");
    EXPECT_EQ(g.at({1, 0}).number, 7);
    EXPECT_EQ(g.at({1, 3}).number, 45293);  // 2024-01-02 as a worksheet serial number
}

TEST_F(ColumnChoice, RenamedAndFixedNamesAreTheWorksheetsAndTheSummarySaysSo) {
    const std::string long_name(45, 'n');
    write_file(path("in.csv"), "name,Name,name," + long_name + ",old\n1,2,3,4,5\n");
    ToolResult r = exporter({"in.csv", "out"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err,
              "in.csv:1: field 2 (Name): the column name appears twice (case and trailing blanks "
              "aside): rename one (--rename 2=NEW), or give --fix-names to number the repeats\n");

    r = exporter({"--fix-names", "--rename", "old=new", "in.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(names("out.WK3"),
              (std::vector<std::string>{"name", "Name_2", "name_3", std::string(40, 'n'), "new"}));
    EXPECT_EQ(r.err,
              "in.csv: column 1 (name): number, width 8\n"
              "in.csv: column 2 (Name \xE2\x86\x92 Name_2): number, width 8\n"
              "in.csv: column 3 (name \xE2\x86\x92 name_3): number, width 8\n"
              "in.csv: column 4 (" +
                  long_name + " \xE2\x86\x92 " + std::string(40, 'n') +
                  "): number, width 8\n"
                  "in.csv: column 5 (old \xE2\x86\x92 new): number, width 8\n");

    // A rename that ends a repeat leaves nothing to fix; one that makes a
    // repeat, or a name too long, is refused naming the --rename.
    r = exporter({"--exclude", "3,4", "--rename", "2=other", "-q", "in.csv", "out2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(names("out2.WK3"), (std::vector<std::string>{"name", "other", "old"}));
    const struct {
        std::vector<std::string> options;
        std::string said;
    } repeats[] = {
        {{"--columns", "1,5", "--rename", "5=NAME"},
         "wk3export: --rename 5=NAME: column 1 (name) has that name already: give another name, "
         "or give --fix-names to number the repeats\n"},
        {{"--columns", "5,2", "--rename", "5=name"},
         "wk3export: --rename 5=name: column 2 (Name) has that name already: give another name, "
         "or give --fix-names to number the repeats\n"},
        {{"--columns", "4,5", "--rename", "4=x", "--rename", "5=X"},
         "wk3export: --rename 5=X: column 4 (" + long_name +
             ") is renamed so already: give another name, or give --fix-names to number the "
             "repeats\n"},
        {{"--columns", "5", "--rename", "5=" + long_name},
         "wk3export: --rename 5=" + long_name +
             ": the column name is longer than 40 bytes: shorten it, or give --fix-names to cut "
             "it\n"},
    };
    for (const auto& repeat : repeats) {
        std::vector<std::string> args = repeat.options;
        args.insert(args.end(), {"in.csv", "out3"});
        r = exporter(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err, repeat.said);
    }

    r = exporter({"--summary", "json", "--columns", "5", "--rename", "old=new", "in.csv", "out4"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(
        r.out.find(
            "\n{\"field\":5,\"name\":\"old\",\"worksheet_name\":\"new\",\"type\":\"number\","
            "\"format\":\"general\",\"width\":8,\"missing\":0,\"markers\":[],\"reason\":null}\n"),
        std::string::npos)
        << r.out;
}

// What is wrong with a column left out does not stop the run; what is
// wrong with one kept names its field as the input counts it.
TEST_F(ColumnChoice, ColumnsLeftOutAreNotChecked) {
    // Only the first column is sound. The second repeats its name and holds U+20AC, which the
    // worksheet's code page lacks; the third has a name of 50 bytes; the fourth holds a day that
    // does not exist; the fifth starts a day before the first date allowed.
    write_file(path("in.csv"), "a,a," + std::string(50, 'x') +
                                   ",d,e\n1,\xE2\x82\xAC,x,2024-02-30,1899-12-31\n"
                                   "2,y,z,2024-01-01,2000-01-01\n");
    ToolResult r = exporter({"-q", "--columns", "1", "in.csv", "out"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    r = exporter({"-q", "--columns", "1,5", "in.csv", "out"});
    EXPECT_EQ(r.exit_code, 2);
    // Column 5 is the second one kept, but the message must count it as field 5.
    EXPECT_EQ(r.err.rfind("in.csv:2: field 5 (e): date '1899-12-31' outside", 0), 0u) << r.err;
}

TEST_F(ColumnChoice, WithoutAHeaderTheLettersAreTheInputs) {
    write_file(path("in.csv"), "1,x,007\n2,y,008\n");
    // In C=C the left side is the column's letter and the right side the type text. Letters count
    // over the input, so C is the third column although it is written first.
    ToolResult r = exporter({"--no-header", "--columns", "C,1", "--type", "C=C", "in.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // No "because of" follows the word text, since the type was given and not inferred.
    EXPECT_EQ(r.err,
              "in.csv: column 3 (C): text, width 3\n"
              "in.csv: column 1 (A): number, width 8\n");
    const Grid g = grid("out.WK3");
    // With no header there is no names row, so row 0 already holds the first line of data.
    EXPECT_EQ(g.at({0, 0}).text, "007");
    EXPECT_EQ(g.at({1, 1}).number, 2);
}

TEST_F(ColumnChoice, AShortRowLacksTheFieldsChosenPastItsEnd) {
    write_file(path("in.csv"), "a,b,c\n1,2,3\n4\n");
    ToolResult r = exporter({"-q", "--ragged", "--columns", "c,a", "in.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Grid g = grid("out.WK3");
    EXPECT_EQ(g.at({1, 0}).number, 3);
    // The row "4" ends before c, so worksheet column 0 has no cell there, while a, written second,
    // still gets its 4.
    EXPECT_EQ(g.count({2, 0}), 0u);
    EXPECT_EQ(g.at({2, 1}).number, 4);
}

}  // namespace
}  // namespace wk3export_test
