// The built wk3export asked to check rather than write, or given an output
// it must not write: --dry-run, --summary json, and outputs that name a
// device, a FIFO or a directory.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

// The argument lists use bare names such as in.csv for files made with path("in.csv"), so the tool
// has to run with the scratch directory as its current directory.
class CheckingRuns : public ScratchTest {};

TEST_F(CheckingRuns, DryRunChecksTheWholeInputAndWritesNothing) {
    write_file(path("in.csv"), "id,d\n1,2024-01-02\n2,NA\n");
    // No output operand is given: a dry run needs none.
    ToolResult r = run(tool, {"--engine", engine, "--dry-run", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "in.csv: 2 rows, 2 columns, 1 date or time column; nothing written (--dry-run)\n");
    EXPECT_EQ(r.err,
              "in.csv: column 1 (id): number, width 8\n"
              "in.csv: column 2 (d): date, width 8, 1 missing ('NA')\n");
    // An exact listing also catches a temporary or partial file left behind, which a test for the
    // absence of one worksheet name would not.
    EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
    // A fault anywhere in the file is found, and the output is no concern.
    write_file(path("bad.csv"), "d\n2024-01-31\n2024-02-30\n");
    r = run(tool, {"--engine", engine, "--dry-run", "bad.csv", "/dev/null"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err,
              "bad.csv:3: field 1 (d): '2024-02-30' is no real date, though the column's other "
              "values are dates: correct it, or give --type d=C to keep the column as text\n");
    // The input text is handed to run by address, so it needs a named string that lives through
    // the call. The operand - is reported as <stdin>.
    const std::string one_row = "x\n1\n";
    r = run(tool, {"--engine", engine, "--dry-run", "-"}, &one_row);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "<stdin>: 1 row, 1 column, 0 date or time columns; nothing written (--dry-run)\n");
}

// Everything said of the run, on standard output: the dialect, an object per
// column, the outcome; on standard error where the worksheet goes to
// standard output.
TEST_F(CheckingRuns, SummaryAsJsonIsOneObjectPerColumn) {
    write_file(path("in.csv"), "zip,Ozone,when\n02134,41,31-Dec-24\n00501,NA,\"Jan 1, 2000\"\n");
    ToolResult r = run(tool, {"--engine", engine, "--summary", "json", "in.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string dialect =
        "{\"dialect\":{\"encoding\":\"UTF-8\",\"encoding_found\":null,\"delimiter\":\",\","
        "\"delimiter_found\":false,\"decimal_comma\":false,\"decimal_comma_found\":false,"
        "\"lines_skipped\":0,\"row_names\":null}}\n";
    const std::string outcome = "\"rows\":2,\"columns\":3,\"calendar_columns\":1}\n";
    EXPECT_EQ(
        r.out,
        dialect +
            "{\"field\":1,\"name\":\"zip\",\"type\":\"text\",\"format\":\"general\",\"width\":5,"
            "\"missing\":0,\"markers\":[],\"reason\":\"because of '02134' on line 2 (a leading "
            "zero, as identifiers have: --type zip=N reads numbers)\"}\n"
            "{\"field\":2,\"name\":\"Ozone\",\"type\":\"number\",\"format\":\"general\","
            "\"width\":8,\"missing\":1,\"markers\":[\"NA\"],\"reason\":null}\n"
            "{\"field\":3,\"name\":\"when\",\"type\":\"date\",\"format\":\"date\",\"width\":8,"
            "\"missing\":0,\"markers\":[],\"two_digit_years_from\":1930,\"reason\":null}\n"
            "{\"input\":\"in.csv\",\"output\":\"" +
            path("out.WK3").string() + "\"," + outcome);
    EXPECT_TRUE(fs::exists(path("out.WK3")));
    r = run(tool, {"--engine", engine, "--summary", "json", "in.csv", "-"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, read_file(path("out.WK3")));
    EXPECT_EQ(r.err.substr(0, dialect.size()), dialect);
    EXPECT_NE(r.err.find("\n{\"input\":\"in.csv\",\"output\":\"<stdout>\"," + outcome),
              std::string::npos)
        << r.err;
}

// A data set that would write nothing useful is refused where it says so;
// a sound one is checked without writing.
TEST_F(CheckingRuns, DataSetsAreCheckedMemberByMember) {
    // The message gives line and column: the opening quote of "Q" is the 36th character of the
    // second line, counting that line's leading space. Changing the spacing here changes the
    // expected position.
    write_file(path("q.json"),
               "{\"name\": \"q\",\n \"columns\": [{\"name\": \"A\", \"type\": \"Q\"}],\n"
               " \"rows\": [[1]]}\n");
    ToolResult r = run(tool, {"--engine", engine, "--dataset", "q.json"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err,
              "q.json:2:36: columns[0].type: expected \"N\" (numeric) or \"C\" (character)\n");
    r = run(tool, {"--engine", engine, "--dry-run", "--dataset", EXAMPLE_DATASET});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              std::string(EXAMPLE_DATASET) +
                  ": 3 rows, 4 columns, 1 date or time column; nothing written (--dry-run)\n");
    // Neither the refused data set nor the dry run added a file; q.json was put there by the test.
    EXPECT_EQ(listing(), std::vector<std::string>{"q.json"});
}

// Every format the engine writes as a date, a time or a datetime counts.
TEST_F(CheckingRuns, DataSetsCountTheCalendarColumnsTheEngineWrites) {
    write_file(path("d.json"),
               "{\"name\": \"d\", \"columns\": [{\"name\": \"A\", \"type\": \"N\", "
               "\"format\": \"MMDDYY\"}, {\"name\": \"B\", \"type\": \"N\", \"format\": "
               "\"TOD\"}, {\"name\": \"C\", \"type\": \"N\", \"format\": \"COMMA\"}],\n"
               " \"rows\": [[1, 2, 3]]}\n");
    const ToolResult r = run(tool, {"--engine", engine, "--dataset", "d.json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir_.path().string() + "/d.WK3: 1 row, 3 columns, 2 date or time columns\n");
}

// A --date-format for every column that none took says so, naming the
// first value that did not match; the file converts as without it.
TEST_F(CheckingRuns, ADateFormatThatMatchedNoColumnSaysSo) {
    write_file(path("in.csv"), "day,n\n20241231,1\n20241301,2\n");
    const ToolResult r = run(tool, {"--engine", engine, "-q", "--date-format", "%Y%m%d", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "in.csv: warning: --date-format %Y%m%d matched no column: the first value that does "
              "not match is '20241301' on line 3, column 1 (day)\n");
    const ToolResult plain = run(tool, {"--engine", engine, "-q", "in.csv", "plain"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(read_file(path("in.WK3")), read_file(path("plain.WK3")));
}

// Each output the tool refuses before reading, with its message.
TEST_F(CheckingRuns, OutputsThatAreNoRegularFileAreRefusedWithWhatWorks) {
    write_file(path("in.csv"), "a\n1\n");
    fs::create_directory(path("dir"));
    // Nothing reads this FIFO, and an ordinary open for writing would block until a reader came.
    // The tool therefore has to look at the kind of file before opening it, or the test hangs.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The target is relative to the link's own directory, so it leads to the dir made above. The
    // expected kind is "a directory", which means the tool judges what the link points to.
    fs::create_symlink("dir", path("link"));
    struct Case {
        std::string output;
        std::string kind;
    };
    const Case cases[] = {{"/dev/null", "a device"},
                          {"dir", "a directory"},
                          {"fifo", "a FIFO"},
                          {"link", "a directory"}};
    for (const Case& c : cases) {
        ToolResult r = run(tool, {"--engine", engine, "in.csv", c.output});
        EXPECT_EQ(r.exit_code, 2) << c.output;
        // The whole of stderr is compared, so a report on the columns of in.csv before the refusal
        // would fail the test too.
        EXPECT_EQ(r.err, "wk3export: the output " + c.output + " is " + c.kind +
                             ": give a file name, - for standard output, or --dry-run to check "
                             "the input without writing\n");
    }
    // The four names are the ones made above, in alphabetical order; a worksheet written under a
    // derived name such as dir.WK3 would show up as a fifth.
    EXPECT_EQ(listing(), (std::vector<std::string>{"dir", "fifo", "in.csv", "link"}));
    // The listing alone would not show a file placed inside the directory that was named as the
    // output.
    EXPECT_TRUE(fs::is_empty(path("dir")));
    // A regular file, and a fileref of that name, are still written.
    write_file(path("old.WK3"), "old");
    // Just the exit code and the changed content are checked: replacing an existing regular file
    // needs no extra option.
    EXPECT_EQ(run(tool, {"--engine", engine, "-q", "in.csv", "old.WK3"}).exit_code, 0);
    EXPECT_NE(read_file(path("old.WK3")), "old");
    // The fileref is looked up before the file system is asked: the operand dir, refused in the
    // table above, now stands for dir/x.WK3 and the directory of the same name is no obstacle.
    EXPECT_EQ(run(tool, {"--engine", engine, "-q", "--fileref", "dir=dir/x.WK3", "in.csv", "dir"})
                  .exit_code,
              0);
    EXPECT_TRUE(fs::exists(path("dir/x.WK3")));
}

// Options that would change nothing, or cannot be read: exit 2, nothing
// written, and the message says what would work.
struct UsageRefusal {
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    std::string csv;
    // Placed after --engine and before the operands, so a row can give options but no operand of
    // its own.
    std::vector<std::string> options;
    std::string message;  // after "wk3export: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageRefusal. Without it a failing case would print the struct's raw bytes.
void PrintTo(const UsageRefusal& f, std::ostream* os) { *os << f.name; }

// Combines the scratch directory with a table row per test, so every refusal starts from a
// directory of its own.
class UsageRefusals : public ScratchTest, public testing::WithParamInterface<UsageRefusal> {};

TEST_P(UsageRefusals, SayWhatWouldWork) {
    const UsageRefusal& f = GetParam();
    write_file(path("in.csv"), f.csv);
    std::vector<std::string> args = {"--engine", engine};
    args.insert(args.end(), f.options.begin(), f.options.end());
    args.insert(args.end(), {"in.csv", "out"});
    ToolResult r = run(tool, args);
    EXPECT_EQ(r.exit_code, 2);
    // An exact match: anything else on stderr, such as a column report, fails the row. Several
    // rows pass -q to silence such reports.
    EXPECT_EQ(r.err, "wk3export: " + f.message + "\n");
    EXPECT_FALSE(fs::exists(path("out.WK3")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsageRefusals,
    testing::Values(
        UsageRefusal{"a_format_on_text",
                     "created\nsoon\n",
                     {"--format", "created=date", "-q"},
                     "--format created=date: the column is text (because of 'soon' on line 2), "
                     "and a format applies to numbers, dates and times: leave it out"},
        UsageRefusal{"a_format_on_identifiers",
                     "zip\n02134\n",
                     {"--format", "zip=fixed.2", "-q"},
                     "--format zip=fixed.2: the column is text (because of '02134' on line 2), "
                     "and a format applies to numbers, dates and times: give --type zip=N to "
                     "read its numbers"},
        UsageRefusal{"a_format_on_dates_in_another_order",
                     "d\n31/12/2024\n",
                     {"--format", "d=dd/mm/yy", "-q"},
                     "--format d=dd/mm/yy: the column is text (because of '31/12/2024' on line "
                     "2), and a format applies to numbers, dates and times: give --date-order "
                     "DMY to read its dates"},
        UsageRefusal{"a_format_on_a_column_made_text",
                     "n\n1\n",
                     {"--type", "n=C", "--format", "n=comma", "-q"},
                     "--format n=comma: the column is text (--type n=C), and a format applies to "
                     "numbers, dates and times: leave it out"},
        UsageRefusal{"a_date_format_on_times",
                     "t\n10:00\n",
                     {"--format", "t=date", "-q"},
                     "--format t=date: the column holds times, give it a time format"},
        UsageRefusal{"numbers_asked_of_dates",
                     "d\n2024-01-02\n",
                     {"--type", "d=N", "-q"},
                     "--type d=N: the column holds dates, which the worksheet stores as serial "
                     "numbers already: leave it out, or give --type d=C to keep them as text"},
        UsageRefusal{"a_pivot_outside_the_worksheets_dates",
                     "d\n1\n",
                     {"--century-pivot", "2050"},
                     "--century-pivot 2050: the pivot is a year from 1900 to 2000, the first of "
                     "the hundred two-digit years name"},
        UsageRefusal{"a_date_format_and_a_type_at_odds",
                     "d\n20241231\n",
                     {"--date-format", "d=%Y%m%d", "--type", "d=C"},
                     "--date-format d=%Y%m%d: --type d=C says otherwise: give one of them"},
        UsageRefusal{"a_date_format_naming_no_column",
                     "d\n20241231\n",
                     {"--date-format", "e=%Y%m%d"},
                     "--date-format e=%Y%m%d: no column is named e"},
        UsageRefusal{"an_unknown_directive",
                     "d\n1\n",
                     {"--date-format", "%Y%q"},
                     "--date-format %Y%q: unknown directive %q (the directives: %Y %y %m %d %e %b "
                     "%B %j %H %I %M %S %f %p %z %%)"},
        UsageRefusal{"a_directive_twice",
                     "v\n10:20:30\n",
                     {"--date-format", "v=%M:%S:%S"},
                     "--date-format v=%M:%S:%S: %S appears twice: each directive reads its "
                     "field once"},
        UsageRefusal{"a_year_twice",
                     "d\n2024-01-02 1999\n",
                     {"--date-format", "%Y-%m-%d %Y"},
                     "--date-format %Y-%m-%d %Y: %Y appears twice: each directive reads its "
                     "field once"},
        UsageRefusal{"two_directives_of_one_field",
                     "d\n2024 24\n",
                     {"--date-format", "%Y %y"},
                     "--date-format %Y %y: %Y and %y read the same field: keep one of them"},
        UsageRefusal{"a_type_twice",
                     "a,b\n1,2\n",
                     {"--type", "a=C", "--type", "b=C", "--type", "1=N"},
                     "--type 1=N: column 1 (a) has --type C already: give one"},
        UsageRefusal{"a_format_twice",
                     "a,b\n1,2\n",
                     {"--format", "b=fixed.2", "--format", "b=percent"},
                     "--format b=percent: column 2 (b) has --format fixed.2 already: give one"},
        UsageRefusal{"a_date_format_twice_for_a_column",
                     "d\n20241231\n",
                     {"--date-format", "d=%Y%m%d", "--date-format", "1=%Y%d%m"},
                     "--date-format 1=%Y%d%m: column 1 (d) has --date-format %Y%m%d already: "
                     "give one"},
        UsageRefusal{"a_date_format_twice_for_every_column",
                     "d\n20241231\n",
                     {"--date-format", "%Y%m%d", "--date-format", "%Y%d%m"},
                     "--date-format %Y%d%m: every column has --date-format %Y%m%d already: give "
                     "one"},
        UsageRefusal{"a_blank_new_name",
                     "id\n1\n",
                     {"--rename", "id= "},
                     "--rename id= : the new name is blanks only"},
        UsageRefusal{"a_rename_without_a_header",
                     "1\n2\n",
                     {"--no-header", "--rename", "A=x"},
                     "--rename names columns in the worksheet's row of names, which --no-header "
                     "leaves out: leave --rename out"},
        UsageRefusal{"a_rename_without_the_names_row",
                     "id\n2\n",
                     {"--no-names-row", "--rename", "id=x"},
                     "--rename names columns in the worksheet's row of names, which "
                     "--no-names-row leaves out: leave --rename out"},
        UsageRefusal{"an_unknown_summary",
                     "d\n1\n",
                     {"--summary", "xml"},
                     "--summary xml: the summary is text or json"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wk3export_test
