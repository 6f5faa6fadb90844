// Tables longer than a worksheet: --split through the built tool and the real
// engine library, read back by wk3reader and by Gnumeric; and every part
// or none when one of them fails in the host.
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "core/loader/engine_library.h"
#include "core/reading/wk3_reader.h"
#include "core/run/split_run.h"
#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

// Row i of the big table: a number, an accented label, a missing amount now and then.
std::vector<std::string> table_row(int i) {
    // The strings serve twice, as CSV fields and as the text expected back from Gnumeric, so they
    // must be spelled as it prints them. Row 8 gives "8", "Näme 8" and "8.5"; row 7 gives "7",
    // "Näme 7" and an empty amount. Row 0 is also one of the rows without an amount.
    return {std::to_string(i), "N\xC3\xA4me " + std::to_string(i),
            i % 7 == 0 ? "" : std::to_string(i) + ".5"};
}

// The count is of data rows; the names line comes on top of it. No field holds a comma or a quote,
// so plain joining is enough.
std::string table_csv(int rows) {
    std::string csv = "id,name,amount\n";
    for (int i = 0; i < rows; ++i) {
        auto r = table_row(i);
        csv += r[0] + "," + r[1] + "," + r[2] + "\n";
    }
    return csv;
}

class Split : public ScratchTest {
protected:
    ToolResult exporter(std::vector<std::string> args) {
        args.insert(args.begin(), {"--engine", engine});
        return run(tool, args);
    }
};

TEST_F(Split, TwentyThousandRowsInThreeFilesReadBackCellForCell) {
    write_file(path("big.csv"), table_csv(20000));
    fs::create_directories(path("out"));
    ToolResult r = exporter({"--split", "big.csv", "out/big"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string dir = path("out").string();
    EXPECT_EQ(
        r.out,
        dir + "/big.WK3: 8191 rows\n" + dir + "/big_2.WK3: 8191 rows\n" + dir +
            "/big_3.WK3: 3618 rows\n3 files: 20000 rows, 3 columns, 0 date or time columns\n");
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), (std::vector<std::string>{"big.csv", "out"}));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(path("out")))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"big.WK3", "big_2.WK3", "big_3.WK3"}));

    const char* const parts[] = {"out/big.WK3", "out/big_2.WK3", "out/big_3.WK3"};
    const int first_row[] = {0, 8191, 16382};
    const int rows[] = {8191, 8191, 3618};
    // Each part a whole worksheet: the names row, then its rows.
    for (int k = 0; k < 3; ++k) {
        std::map<std::pair<int, int>, wk3dump::Cell> grid;
        for (const auto& c : wk3dump::cells(wk3dump::read_file(path(parts[k]).string())))
            grid[{c.row, c.column}] = c;
        EXPECT_EQ(grid.at({0, 1}).text, "name") << parts[k];
        EXPECT_EQ(grid.at({1, 0}).number, first_row[k]) << parts[k];
        EXPECT_EQ(grid.at({rows[k], 0}).number, first_row[k] + rows[k] - 1) << parts[k];
        EXPECT_EQ(grid.count({rows[k] + 1, 0}), 0u) << parts[k];
    }
    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    for (int k = 0; k < 3; ++k) {
        std::vector<std::vector<std::string>> want = {{"id", "name", "amount"}};
        for (int i = first_row[k]; i < first_row[k] + rows[k]; ++i) want.push_back(table_row(i));
        EXPECT_EQ(gnumeric_rows(parts[k]), want) << parts[k];
    }
}

TEST_F(Split, ATableThatFitsIsOneFile) {
    write_file(path("small.csv"), table_csv(5));
    ToolResult r = exporter({"--split", "-q", "small.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The single file takes the input's name and no number. Capital W sorts before small c, hence
    // this order.
    EXPECT_EQ(listing(), (std::vector<std::string>{"small.WK3", "small.csv"}));
}

// Without --split or --max-rows the refusal names both; nothing is written.
TEST_F(Split, TooManyRowsNamesBothOptions) {
    // One data row more than fits beside the names row, so this is the smallest table that must be
    // refused.
    write_file(path("big.csv"), table_csv(8192));
    ToolResult r = exporter({"big.csv"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--split"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--max-rows"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"big.csv"});
}

TEST_F(Split, MaxRowsKeepsTheFirstRowsAndCountsTheRest) {
    write_file(path("big.csv"), table_csv(10000));
    ToolResult r = exporter({"--max-rows", "8191", "big.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(
        r.err.find("\nbig.csv: warning: 1809 rows after the first 8191 dropped (--max-rows)\n"),
        std::string::npos)
        << r.err;
    std::map<std::pair<int, int>, wk3dump::Cell> grid;
    for (const auto& c : wk3dump::cells(wk3dump::read_file(path("big.WK3").string())))
        grid[{c.row, c.column}] = c;
    // The ids start at 0 below the names row, so the last row kept, at index 8191, has the id
    // 8190.
    EXPECT_EQ(grid.at({8191, 0}).number, 8190);
    // A bad value among the dropped rows does not count.
    write_file(path("tail.csv"), "n\n1\n2\nnot a number\n");
    ToolResult tail = exporter({"-q", "--max-rows", "2", "--type", "n=N", "tail.csv"});
    EXPECT_EQ(tail.exit_code, 0) << tail.err;
    // The warning is expected although -q was given: lost rows are reported even in a quiet run.
    EXPECT_NE(tail.err.find("1 rows after the first 2 dropped"), std::string::npos) << tail.err;
    // Both: the first N rows, split.
    ToolResult both = exporter({"-q", "--split", "--max-rows", "9000", "big.csv", "both"});
    EXPECT_EQ(both.exit_code, 0) << both.err;
    // 9000 rows make 8191 + 809, so exactly two files. Had the limit been ignored, the 10000 rows
    // would also make two; the missing third file only rules out further parts.
    EXPECT_TRUE(fs::exists(path("both_2.WK3")));
    EXPECT_FALSE(fs::exists(path("both_3.WK3")));
}

TEST_F(Split, StandardOutputGetsTheFinishedFile) {
    write_file(path("in.csv"), table_csv(50));
    ToolResult named = exporter({"-q", "in.csv", "named"});
    ASSERT_EQ(named.exit_code, 0) << named.err;
    ToolResult out = exporter({"in.csv", "-"});
    ASSERT_EQ(out.exit_code, 0) << out.err;
    // The bytes sent must equal those of the file written under a name, so the named run above
    // serves as the reference.
    EXPECT_EQ(out.out, read_file(path("named.WK3")));
    // Standard output carries the worksheet here, so the summary has to go to standard error or it
    // would corrupt the data.
    EXPECT_TRUE(out.err.ends_with("\n<stdout>: 50 rows, 3 columns, 0 date or time columns\n"))
        << out.err;
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.csv", "named.WK3"}));
    // Refused input: nothing on standard output.
    write_file(path("bad.csv"), "a,a\n1,2\n");
    ToolResult bad = exporter({"bad.csv", "-o", "-"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.out, "");
}

TEST_F(Split, SplitRefusesWhatItCannotName) {
    write_file(path("in.csv"), table_csv(3));
    // A series of parts needs one file name to number. These arguments give a stream, a name with
    // another extension, and a file assigned through --fileref.
    const std::vector<std::string> cases[] = {
        {"--split", "in.csv", "-"},
        {"--split", "in.csv", "report.xlsx"},
        {"--split", "--fileref", "OUT=x.wk3", "in.csv", "out"},
    };
    for (const auto& args : cases) {
        ToolResult r = exporter(args);
        EXPECT_EQ(r.exit_code, 2) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
    }
}

// The engine writes two parts and the host fails the third: neither of the
// first two is left, and files that stood at their names before stay as they were.
TEST_F(Split, WhenTheThirdPartFailsNoneIsLeft) {
    write_file(path("big.WK3"), "earlier contents");
    const standin::Service faults[] = {standin::Service::file_open, standin::Service::file_write,
                                       standin::Service::file_end_complete};
    for (standin::Service fault : faults) {
        // A new library and host for each fault: a fault or call count left from the round before
        // would make the failure fall in the wrong part.
        wk3load::EngineLibrary library(engine);
        standin::Host host;
        standin::Methods methods = library.install(host);
        wk3export::DataSet model;
        model.names_row = true;
        model.rows_expected = 0;
        model.options = {{"SS_MISS", "NULLS"}};
        model.columns = {standin::Column{"N"}};
        // The third open or end of a file, or the first cell written in part 3.
        const bool in_rows = fault == standin::Service::file_write;
        // Each part opens and ends one file, so the third such call belongs to part 3. Writes are
        // many per part, so that fault is set from the row source instead.
        if (!in_rows) host.fail_call(fault, 3);
        std::size_t made = 0;
        standin::NextRow rows = [&](std::vector<standin::Value>& row) {
            // Rows 0 to 19 have filled two parts of 10. The request for row 20 is the first of
            // part 3, and the next write after it fails.
            if (in_rows && made == 20) host.fail_call(fault, 1);
            row = {standin::Value::number(static_cast<double>(made++))};
            return true;
        };
        // 25 rows in parts of at most 10. The row source never reports an end, so this total is
        // what stops the run.
        wk3export::SplitOutcome outcome =
            wk3export::run_split(model, 25, 10, rows, path("big").string(), host, methods);
        EXPECT_EQ(outcome.failed_part, 3) << standin::service_name(fault);
        EXPECT_EQ(outcome.status, standin::injected_status) << standin::service_name(fault);
        EXPECT_TRUE(outcome.parts.empty());
        // Checked in each round, so a part left behind by one fault cannot pass unnoticed into the
        // next.
        EXPECT_EQ(listing(), std::vector<std::string>{"big.WK3"}) << standin::service_name(fault);
        EXPECT_EQ(read_file(path("big.WK3")), "earlier contents");
        EXPECT_TRUE(host.memory_errors().empty());
    }
}

TEST_F(Split, PartsThroughTheLibraryCarryTheirOwnRowCounts) {
    wk3load::EngineLibrary library(engine);
    standin::Host host;
    standin::Methods methods = library.install(host);
    wk3export::DataSet model;
    model.names_row = true;
    // The count for the whole table. Handed on unchanged it would make every part announce 25
    // rows, which the last check below would catch.
    model.rows_expected = 25;
    model.columns = {standin::Column{"N"}};
    std::size_t made = 0;
    wk3export::SplitOutcome outcome = wk3export::run_split(
        model, 25, 10,
        [&](std::vector<standin::Value>& row) {
            row = {standin::Value::number(static_cast<double>(made++))};
            return true;
        },
        path("t").string(), host, methods);
    ASSERT_EQ(outcome.status, 0);
    ASSERT_EQ(outcome.parts.size(), 3u);
    EXPECT_EQ(outcome.parts[2].rows, 5u);
    // Exactly 25 rows are drawn: none is fetched early and lost at a boundary between parts.
    EXPECT_EQ(made, 25u);
    // The last part's worksheet announces its own 5 rows (BOF last row 5 with the names row).
    auto records = wk3dump::read_file(path("t_3.WK3").string());
    // The last row is a 16-bit value with its low byte first. It is an index from 0: names in row
    // 0, data in rows 1 to 5. The shift binds tighter than the bitwise or, so no parentheses are
    // needed.
    EXPECT_EQ(records[0].body[8] | records[0].body[9] << 8, 5);
}

}  // namespace
}  // namespace wk3export_test
