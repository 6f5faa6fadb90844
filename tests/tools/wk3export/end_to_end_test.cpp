// The built wk3export with the built engine library, loaded the way the host
// loads it: CSV or data-set file in, WK3 file out, read back by wk3reader and
// by Gnumeric's ssconvert.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

#include "core/reading/wk3_reader.h"
#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/cell_kinds.h"
#include "tests/tools/wk3export/tool_run.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;
using wk3test::hex;

using Grid = std::map<std::pair<int, int>, wk3dump::Cell>;

// Keys are zero-based (row, column) pairs. A second cell at the same place would replace the
// first, so grid.size() counts occupied places, not cell records.
Grid cell_grid(const fs::path& file) {
    Grid grid;
    for (const wk3dump::Cell& c : wk3dump::cells(wk3dump::read_file(file.string())))
        grid[{c.row, c.column}] = c;
    return grid;
}

class Export : public ScratchTest {
protected:
    // Puts --engine in front of the caller's arguments. With explicit_engine false the tool gets
    // no library path and has to find the engine by itself. Tests that feed standard input call
    // run directly, since this helper has no parameter for it.
    ToolResult exporter(std::vector<std::string> args, bool explicit_engine = true) {
        if (explicit_engine) args.insert(args.begin(), {"--engine", engine});
        return run(tool, args);
    }
};

const char* const round_trip_csv =
    "id,name,hired,start,stamp,score\r\n"
    "1,Chlo\xC3\xA9,1960-01-01,12:00,1960-01-01T12:00,1.5\r\n"
    "2,\"Smith, J\",1900-03-01,00:00:30,2099-12-31 23:59,\r\n"
    "3,Z\xC3\xBCrich,,06:00,.,-2.5\r\n";

// One expected cell. number is compared only for kind N and text only for kind L, so the other
// member is just a filler.
struct Expected {
    int row, column;
    wk3dump::Cell::Kind kind;
    double number;
    const char* text;
};

constexpr auto NA = wk3dump::Cell::Kind::na;

// Numbers are day serials where 1960-01-01 is 21916. The serial for 1900-03-01 is 61, not 60,
// because the worksheet calendar counts a 29 February 1900. A time without a date sits on
// 1960-01-01: 06:00 is a quarter of a day, so 21916.25. The headers of columns 2 to 4 are not
// listed; only the cell count in expect_cells covers them.
const Expected round_trip_cells[] = {
    {0, 0, L, 0, "id"},
    {0, 1, L, 0, "name"},
    {0, 5, L, 0, "score"},
    {1, 0, N, 1, nullptr},
    {1, 1, L, 0, "Chlo\x82"},
    {1, 2, N, 21916, nullptr},
    {1, 3, N, 21916.5, nullptr},
    {1, 4, N, 21916.5, nullptr},
    {1, 5, N, 1.5, nullptr},
    {2, 0, N, 2, nullptr},
    {2, 1, L, 0, "Smith, J"},
    {2, 2, N, 61, nullptr},
    {2, 3, N, 21916 + 30.0 / 86400, nullptr},
    {2, 4, N, 73050 + 1439.0 / 1440, nullptr},
    {2, 5, NA, 0, nullptr},
    {3, 0, N, 3, nullptr},
    {3, 1, L, 0, "Z\x81rich"},
    {3, 2, NA, 0, nullptr},
    {3, 3, N, 21916.25, nullptr},
    {3, 4, NA, 0, nullptr},
    {3, 5, N, -2.5, nullptr},
};

// missing_empty picks between the two ways of writing a missing number: no cell at all, or an NA
// cell. The ASSERT inside leaves only this helper, so the calling test carries on after a failure
// here.
void expect_cells(const Grid& grid, bool missing_empty) {
    std::size_t present = 0;
    for (const Expected& e : round_trip_cells) {
        auto it = grid.find({e.row, e.column});
        if (missing_empty && e.kind == NA) {
            EXPECT_TRUE(it == grid.end())
                << "row " << e.row << " column " << e.column << " should be empty";
            continue;
        }
        ++present;
        ASSERT_TRUE(it != grid.end()) << "row " << e.row << " column " << e.column;
        const wk3dump::Cell& c = it->second;
        EXPECT_EQ(c.kind, e.kind) << "row " << e.row << " column " << e.column;
        if (e.kind == N) {
            // One second is about 1.2e-5 of a day, so this tolerance absorbs rounding in the
            // fractions but still catches a time that is one second off.
            EXPECT_NEAR(c.number, e.number, 1e-9) << "row " << e.row << " column " << e.column;
        }
        if (e.kind == L) {
            EXPECT_EQ(c.text, e.text) << "row " << e.row << " column " << e.column;
        }
    }
    // Four rows of six columns make 24 cells. The three NA entries of the table vanish when
    // missing numbers stay empty, leaving 21. Comparing the total also catches stray cells that
    // the table does not mention.
    std::size_t all_cells = missing_empty ? 6 * 4 - 3 : 6 * 4;
    EXPECT_EQ(grid.size(), all_cells);
    EXPECT_GE(present, 1u);
}

// As Gnumeric reads the file; `missing` is what it shows for a missing number.
std::vector<std::vector<std::string>> gnumeric_expected(const std::string& missing) {
    // The start column shows a full date because a time is stored as a fraction added to
    // 1960-01-01. Labels come back in UTF-8, although the file holds them in a one-byte code page.
    return {
        {"id", "name", "hired", "start", "stamp", "score"},
        {"1", "Chlo\xC3\xA9", "1960/01/01", "1960/01/01 12:00:00", "1960/01/01 12:00:00", "1.5"},
        {"2", "Smith, J", "1900/03/01", "1960/01/01 00:00:30", "2099/12/31 23:59:00", missing},
        {"3", "Z\xC3\xBCrich", missing, "1960/01/01 06:00:00", missing, "-2.5"},
    };
}

// Empty is empty by default: a missing number gives no cell.
TEST_F(Export, CsvRoundTripThroughWk3ReaderAndGnumeric) {
    write_file(path("staff.csv"), round_trip_csv);
    ToolResult r = exporter({"staff.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              dir_.path().string() + "/staff.WK3: 3 rows, 6 columns, 3 date or time columns\n");
    EXPECT_EQ(r.err,
              "staff.csv: column 1 (id): number, width 8\n"
              "staff.csv: column 2 (name): text, width 8, because of 'Chlo\xC3\xA9' on line 2\n"
              "staff.csv: column 3 (hired): date, width 8, 1 missing\n"
              "staff.csv: column 4 (start): time, width 8\n"
              "staff.csv: column 5 (stamp): datetime, width 8, 1 missing ('.')\n"
              "staff.csv: column 6 (score): number, width 8, 1 missing\n");
    std::string bytes = read_file(path("staff.WK3"));
    EXPECT_EQ(hex(bytes.substr(0, 8)), "00 00 1A 00 00 10 04 00 ");
    expect_cells(cell_grid(path("staff.WK3")), true);

    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(gnumeric_rows("staff.WK3"), gnumeric_expected(""));
}

TEST_F(Export, NaWritesMissingNumbersAsNA) {
    write_file(path("staff.csv"), round_trip_csv);
    ToolResult r = exporter({"--na", "--no-count", "-q", "staff.csv", "typed"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    expect_cells(cell_grid(path("typed.WK3")), false);

    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(gnumeric_rows("typed.WK3"), gnumeric_expected("#N/A"));
}

// An empty field of a character column gives no cell, with or without --na.
TEST_F(Export, EmptyLabelsGiveNoCell) {
    // The first data row lacks its label and the second lacks its number, so one file shows both
    // kinds of gap. Only the gap in the number column, at {2, 0}, may depend on --na.
    write_file(path("in.csv"), "n,t\n1,\n,x\n");
    for (bool na : {false, true}) {
        std::vector<std::string> args = {"-q", "in.csv"};
        if (na) args.insert(args.begin(), "--na");
        ToolResult r = exporter(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        Grid grid = cell_grid(path("in.WK3"));
        EXPECT_EQ(grid.count({1, 1}), 0u) << "--na " << na;
        EXPECT_EQ(grid.at({2, 1}).text, "x");
        EXPECT_EQ(grid.count({2, 0}), na ? 1u : 0u);
        if (na) {
            EXPECT_EQ(grid.at({2, 0}).kind, NA);
        }
    }
}

TEST_F(Export, FindsTheEngineBesideItself) {
    write_file(path("in.csv"), "a,b\n1,x\n");
    ToolResult r = exporter({"in.csv"}, false);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("in.WK3")));
}

TEST_F(Export, ShippedExampleConverts) {
    ToolResult r = exporter({EXAMPLE_CSV, "staff"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("staff.WK3: "), std::string::npos);
    // A loose bound: it shows that the example yields a filled worksheet without tying the test to
    // its exact contents.
    EXPECT_GT(cell_grid(path("staff.WK3")).size(), 10u);
}

// The shipped data-set example, cell by cell through both readers.
TEST_F(Export, ShippedDataSetExampleConverts) {
    ToolResult r = run(tool, {"--engine", engine, "--dataset", EXAMPLE_DATASET});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir_.path().string() +
                         "/staff_exact.WK3: 3 rows, 4 columns, 1 date or time column\n");
    Grid grid = cell_grid(path("staff_exact.WK3"));
    EXPECT_EQ(grid.size(), 4u + 4 + 3 + 3);
    EXPECT_EQ(grid.at({0, 3}).text, "SALARY");
    EXPECT_EQ(grid.at({1, 1}).text, "Ana     ");  // as the host holds it: padded
    EXPECT_EQ(grid.at({1, 2}).number, 43528);     // 2019-03-04 as a worksheet serial
    EXPECT_EQ(grid.at({1, 3}).number, 52000.5);
    EXPECT_EQ(grid.at({3, 1}).text, "Chris");
    EXPECT_EQ(grid.count({2, 3}), 0u);  // missing, left empty
    EXPECT_EQ(grid.count({3, 2}), 0u);
    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(gnumeric_rows("staff_exact.WK3"),
              (std::vector<std::vector<std::string>>{{"ID", "NAME", "HIRED", "SALARY"},
                                                     {"1", "Ana     ", "2019/03/04", "52000.5"},
                                                     {"2", "Bo      ", "2021/11/15", ""},
                                                     {"3", "Chris", "", "61250"}}));
}

// Covers how the output argument becomes a file name: .WK3 is added when there is no extension, an
// extension already typed keeps its case, surrounding quotes are removed, and a --fileref name
// stands for its path. Options are tried both before and after the input.
TEST_F(Export, OutputNamesAsTyped) {
    write_file(path("in.csv"), "a\n1\n");
    fs::create_directories(path("sub"));
    struct Case {
        std::vector<std::string> args;
        const char* file;
    };
    const Case cases[] = {
        {{"in.csv", "sub/report"}, "sub/report.WK3"},
        {{"in.csv", "'my report.wk3'"}, "my report.wk3"},
        {{"--fileref", "MYOUT=sub/via_ref.wk3", "in.csv", "MYOUT"}, "sub/via_ref.wk3"},
        {{"-", "from_stdin"}, "from_stdin.WK3"},
        {{"-o", "sub/by_option", "in.csv"}, "sub/by_option.WK3"},
        {{"in.csv", "--output=sub/by_long_option"}, "sub/by_long_option.WK3"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--engine", engine});
        // Every run gets this text on standard input, but only the case with "-" as its input
        // names it as the source.
        std::string input = "a\n2\n";
        ToolResult r = run(tool, args, &input);
        EXPECT_EQ(r.exit_code, 0) << c.file << ": " << r.err;
        EXPECT_TRUE(fs::exists(path(c.file))) << c.file;
    }
}

// Standard input is read twice like a file: held in memory when small,
// spooled to a temporary file when larger than that.
TEST_F(Export, StandardInputOfAnySizeGivesTheFilesWorksheet) {
    // Each row is longer than 1500 bytes, so bound / 1500 + 1 rows always exceed the bound, while
    // three rows stay in memory. The ASSERT on csv.size() confirms that each pass takes the
    // intended side.
    for (std::size_t rows : {std::size_t{3}, wk3export::stdin_memory_bound / 1500 + 1}) {
        std::string csv = "n,label\n";
        for (std::size_t r = 0; r < rows; ++r)
            csv += std::to_string(r) + ".25," + std::string(1500, static_cast<char>('a' + r % 26)) +
                   "\n";
        ASSERT_EQ(csv.size() > wk3export::stdin_memory_bound, rows > 3);
        write_file(path("in.csv"), csv);
        ASSERT_EQ(exporter({"-q", "in.csv", "from_file"}).exit_code, 0);
        ToolResult r = run(tool, {"--engine", engine, "-q", "-", "from_stdin"}, &csv);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Both files must match byte for byte, so how the input arrives may leave no trace in the
        // worksheet. The fill letter changes from row to row, which lets a lost or repeated block
        // show up.
        EXPECT_EQ(read_file(path("from_stdin.WK3")), read_file(path("from_file.WK3"))) << rows;
        // Two columns in every data row plus the names row give 2 * (rows + 1) cells.
        EXPECT_EQ(cell_grid(path("from_stdin.WK3")).size(), 2 * (rows + 1)) << rows;
    }
}

// Without OUTPUT: the input's name with its last extension replaced.
TEST_F(Export, DefaultOutputNames) {
    fs::create_directories(path("sub.d"));
    // Only a dot inside the last path component, and not at its start, begins an extension. So
    // sub.d/noext keeps its directory intact, .hidden counts as a name without extension, and
    // sales.2024.csv loses only .csv.
    const std::pair<const char*, const char*> cases[] = {
        {"sales.2024.csv", "sales.2024.WK3"}, {"plain", "plain.WK3"},
        {"sub.d/data.txt", "sub.d/data.WK3"}, {"sub.d/noext", "sub.d/noext.WK3"},
        {".hidden", ".hidden.WK3"},
    };
    for (const auto& [input, output] : cases) {
        write_file(path(input), "a\n1\n");
        ToolResult r = exporter({"-q", input});
        EXPECT_EQ(r.exit_code, 0) << input << ": " << r.err;
        EXPECT_TRUE(fs::exists(path(output))) << input << " -> " << output;
    }
    // Here the default output name equals the input name. The tool must refuse with exit code 2
    // and leave the input's bytes as they were.
    write_file(path("odd.WK3"), "a\n1\n");
    ToolResult same = exporter({"odd.WK3"});
    EXPECT_EQ(same.exit_code, 2);
    EXPECT_NE(same.err.find("would replace the input"), std::string::npos) << same.err;
    EXPECT_EQ(read_file(path("odd.WK3")), "a\n1\n");
}

TEST_F(Export, MissingOutputDirectoryIsNamed) {
    write_file(path("in.csv"), "a\n1\n");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"in.csv", "out/staff"}, "wk3export: directory out/ does not exist\n"},
        {{"-o", "'out/a b/x.wk3'", "in.csv"}, "wk3export: directory out/a b/ does not exist\n"},
    };
    for (const auto& [args, message] : cases) {
        ToolResult r = exporter(args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, message);
        // Neither the missing directory nor any partial or temporary file may appear after the
        // refusal.
        EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
    }
}

// --no-header: every line is data, columns go by their letters.
TEST_F(Export, InputWithoutHeaderLine) {
    write_file(path("in.csv"), "007,1.5,x\n008,2,y\n");
    // Type C on column A keeps 007 as text with its leading zeros. The options address columns by
    // letter because no line supplies names.
    ToolResult r = exporter({"--no-header", "--type", "A=C", "--format", "B=comma.2", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(": 2 rows, 3 columns"), std::string::npos) << r.out;
    Grid grid = cell_grid(path("in.WK3"));
    // Two rows of three columns, with data from row 0: without a header line no names row is
    // written.
    EXPECT_EQ(grid.size(), 6u);
    EXPECT_EQ(grid.at({0, 0}).text, "007");
    EXPECT_EQ(grid.at({1, 1}).number, 2);
    EXPECT_EQ(grid.at({1, 2}).text, "y");
    ToolResult unknown = exporter({"--no-header", "--type", "code=C", "in.csv", "x"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("no column is named code"), std::string::npos) << unknown.err;
}

TEST_F(Export, NoNamesRowKeepsTheHeaderOutOfTheWorksheet) {
    write_file(path("in.csv"), "code,n\nx,1\n");
    // The header line is still read, so --type can refer to code, but it takes no worksheet row
    // and the data moves up to row 0.
    ToolResult r = exporter({"--no-names-row", "--type", "code=C", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Grid grid = cell_grid(path("in.WK3"));
    EXPECT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid.at({0, 0}).text, "x");
    EXPECT_EQ(grid.at({0, 1}).number, 1);
}

// What the exporter wrote, as wk3dump --cells shows it: labels back in
// UTF-8, dates, times and datetimes as ISO text, or the stored values.
TEST_F(Export, DumpShowsCellsInTheUsersTerms) {
    write_file(path("in.csv"),
               "name,day,at,stamp,n\n"
               "Chlo\xC3\xA9,2024-05-07,08:30,2024-05-07 17:42,1.5\n"
               "Gen\xC3\xA8ve \xC3\x85ke,1900-03-01,23:59:59,1960-01-01T00:00:30,\n");
    ToolResult r = exporter({"-q", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ToolResult cells = run(WK3DUMP_EXECUTABLE, {"--cells", "in.WK3"});
    EXPECT_EQ(cells.exit_code, 0) << cells.err;
    EXPECT_EQ(cells.out,
              "name,day,at,stamp,n\n"
              "Chlo\xC3\xA9,2024-05-07,08:30:00,2024-05-07 17:42:00,1.5\n"
              "Gen\xC3\xA8ve \xC3\x85ke,1900-03-01,23:59:59,1960-01-01 00:00:30,\n");
    // With --raw and no encoding the dump shows what is stored: é as the single byte 82, and 08:30
    // as 21916 plus 30600/86400, that is 21916.354166666668.
    ToolResult raw = run(WK3DUMP_EXECUTABLE, {"--cells", "--raw", "--encoding", "none", "in.WK3"});
    EXPECT_EQ(raw.exit_code, 0) << raw.err;
    // Drops the first output line, so only the data rows are compared.
    EXPECT_EQ(raw.out.substr(raw.out.find('\n') + 1),
              "Chlo\x82,45419,21916.354166666668,45419.7375,1.5\n"
              "Gen\x8Ave \x8Fke,61,21916.999988425927,21916.000347222223,\n");
    // CP437 and CP850 share the code for é, so the name reads the same under either page.
    ToolResult other = run(WK3DUMP_EXECUTABLE, {"--cells", "--encoding=CP437", "in.WK3"});
    EXPECT_NE(other.out.find("Chlo\xC3\xA9,"), std::string::npos) << other.out;
    // --raw without --cells counts as a usage error.
    ToolResult misuse = run(WK3DUMP_EXECUTABLE, {"--raw", "in.WK3"});
    EXPECT_EQ(misuse.exit_code, 2);
}

// One bad input: the CSV, the options, and where the message must point.
struct BadInput {
    const char* name;
    std::string csv;
    std::vector<std::string> options;
    std::string where;  // "line: field N (name)", or the line alone
};

// Gives n + 1 lines: the header a and n data lines. With --no-header the first line is data too,
// so the worksheet gets n + 1 rows.
std::string many_rows(int n) {
    std::string s = "a\n";
    for (int i = 0; i < n; ++i) s += "1\n";
    return s;
}

// Names run from c0 to c(n-1), so field 257 is called c256.
std::string many_columns(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ",c" : "c") + std::to_string(i);
    return s + "\n";
}

class ExportRefuses : public Export, public testing::WithParamInterface<BadInput> {};

// A refusal gives exit code 2 and exactly one line on standard error, starting with the file and
// place. The directory listing proves that no output or temporary file stays behind.
TEST_P(ExportRefuses, WithOneLineAndNothingWritten) {
    const BadInput& b = GetParam();
    write_file(path("in.csv"), b.csv);
    std::vector<std::string> args = b.options;
    args.push_back("in.csv");
    ToolResult r = exporter(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("in.csv:" + b.where + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportRefuses,
    testing::Values(BadInput{"ragged", "a,b\n1,2\n3\n", {}, "3: field 2 (b)"},
                    BadInput{"unterminated_quote", "a,b\n1,\"open\n2,3\n", {}, "2: field 2 (b)"},
                    BadInput{"nul_byte", std::string("a\nx\0y\n", 6), {}, "2: field 1 (a)"},
                    BadInput{"too_many_rows_with_header", many_rows(8192), {}, "8193"},
                    BadInput{"too_many_rows", many_rows(8193), {"--no-names-row"}, "8194"},
                    BadInput{"too_many_rows_headerless", many_rows(8192), {"--no-header"}, "8193"},
                    BadInput{"too_many_columns",
                             many_columns(257) + many_columns(257),
                             {},
                             "1: field 257 (c256)"},
                    BadInput{"long_name",
                             "x," + std::string(41, 'n') + "\n1,2\n",
                             {},
                             "1: field 2 (" + std::string(41, 'n') + ")"},
                    BadInput{"duplicate_name", "a,b,a\n1,2,3\n", {}, "1: field 3 (a)"},
                    BadInput{"empty_file", "", {}, "1"},
                    BadInput{"date_too_early", "d\n1899-12-31\n", {}, "2: field 1 (d)"},
                    BadInput{"date_too_late", "n,d\n1,2100-01-01\n", {}, "2: field 2 (d)"},
                    BadInput{"unmappable", "name\nab\xE2\x82\xAC\n", {}, "2: field 1 (name)"},
                    BadInput{"unmappable_cp437",
                             "name\n\xC3\xA9\xE2\x82\xAC\n",
                             {"--encoding", "CP437"},
                             "2: field 1 (name)"},
                    BadInput{"invalid_utf8", "name\nab\xFF\n", {}, "2: field 1 (name)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Export, LongLabelsAreCutWithAWarning) {
    write_file(path("in.csv"), "id,text\n1,short\n2," + std::string(3000, 'x') + "\n");
    ToolResult r = exporter({"-q", "in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The warning appears in spite of -q and does not change the exit code: cutting loses data, so
    // the user is told even in a quiet run.
    EXPECT_EQ(r.err.rfind("in.csv:3: field 2 (text): warning: value of 3000 bytes cut to 2032", 0),
              0u)
        << r.err;
    Grid grid = cell_grid(path("in.WK3"));
    EXPECT_EQ(grid.at({2, 1}).text, std::string(2032, 'x'));
}

TEST_F(Export, EncodingsOfLabels) {
    write_file(path("in.csv"), "name\nChlo\xC3\xA9\n5\xE2\x82\xAC\n");
    // The euro sign has no place in CP850 and would normally stop the export; //TRANSLIT lets the
    // row through. Only é is checked, as the substitute for the euro is left to the converter.
    ToolResult translit = exporter({"-q", "--encoding", "CP850//TRANSLIT", "in.csv", "translit"});
    ASSERT_EQ(translit.exit_code, 0) << translit.err;
    EXPECT_EQ(hex(cell_grid(path("translit.WK3")).at({1, 0}).text), "43 68 6C 6F 82 ");
    // Encoding none stores the UTF-8 bytes unchanged, so even the euro sign passes.
    ToolResult none = exporter({"-q", "--encoding", "none", "in.csv", "raw"});
    ASSERT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(cell_grid(path("raw.WK3")).at({2, 0}).text, "5\xE2\x82\xAC");
    ToolResult unknown = exporter({"--encoding", "NO-SUCH-PAGE", "in.csv", "x"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_FALSE(fs::exists(path("x.WK3")));
}

TEST_F(Export, EngineRefusalIsExitOneWithTheStatus) {
    write_file(path("in.csv"), "a\n1\n");
    ToolResult r = exporter({"in.csv", std::string(240, 'n')});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("(status 0x8002a874)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("more than the 256 the host's name holds"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
}

// As with --split: the input's own fault, further on, is never reached.
TEST_F(Export, AnotherExtensionIsRefusedBeforeTheInputIsRead) {
    write_file(path("in.csv"), "a\n1\n2,3\n");
    const struct {
        const char* output;
        const char* refusal;  // "" when the input's fault is what is said
    } cases[] = {
        {"report.xlsx",
         "wk3export: the output report.xlsx has the extension \"xlsx\": only WK3 files are "
         "written\n"},
        {"'sub.d/r.WK'",
         "wk3export: the output 'sub.d/r.WK' has the extension \"WK\": only WK3 files are "
         "written\n"},
        {"r.wk3", ""},
        {"r.", ""},
        {".hidden", ""},
    };
    fs::create_directory(path("sub.d"));
    for (const auto& c : cases) {
        ToolResult r = exporter({"-q", "in.csv", c.output});
        EXPECT_EQ(r.exit_code, 2) << c.output;
        if (*c.refusal != '\0')
            EXPECT_EQ(r.err, c.refusal);
        else
            EXPECT_EQ(r.err.rfind("in.csv:3: ", 0), 0u) << c.output << ": " << r.err;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.csv", "sub.d"}));
}

TEST_F(Export, MissingEngineIsNamed) {
    write_file(path("in.csv"), "a\n1\n");
    ToolResult r = run(tool, {"--engine", path("no_such_engine.so").string(), "in.csv"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("no_such_engine.so"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
}

TEST_F(Export, HelpAndVersion) {
    // Neither --help nor --version is given an engine or an input, so both must work without them.
    ToolResult help = run(tool, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage: wk3export"), std::string::npos);
    ToolResult version = run(tool, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("wk3export ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
    ToolResult misuse = run(tool, {"--bogus"});
    EXPECT_EQ(misuse.exit_code, 2);
}

// The data-set mode, on the byte examples of the writer.
const char* const byte_examples = R"({
  "name": "bytes", "header": true,
  "columns": [ {"name": "X"},
               {"name": "AGE", "format": "DATE", "format_type": 7, "special": 130},
               {"name": "T", "format": "DATETIME"},
               {"name": "HIDDEN", "selected": 0},
               {"name": "S", "type": "C", "length": 4} ],
  "rows": [ [1.0, 0, 43200, "ab"],
            [-2.5, -21914, null, {"text": "xyz", "length": 2}],
            [21916.5, 51134, 0, ""],
            ["-0", 0, 0, "z"] ]
})";

// The body of the cell record of this type at row and column, in hex; for
// NUMBER records only the 10 value bytes.
std::string cell_body(const std::vector<wk3dump::Record>& records, std::uint16_t type, int row,
                      int column) {
    for (const wk3dump::Record& rec : records) {
        // The position takes the first four bytes of the body, so shorter records are skipped
        // before any byte is read. The row is in bytes 0 and 1, low byte first, and the column in
        // byte 3.
        if (rec.type != type || rec.body.size() < 4) continue;
        int r = rec.body[0] | rec.body[1] << 8;
        if (r != row || rec.body[3] != column) continue;
        std::size_t from = type == 23 ? 4 : 0;
        return hex(
            std::string(rec.body.begin() + static_cast<std::ptrdiff_t>(from), rec.body.end()));
    }
    // No hex dump can equal this word, so a missing record shows up as a readable mismatch.
    return "none";
}

std::string number_bytes(const std::vector<wk3dump::Record>& records, int row, int column) {
    return cell_body(records, 23, row, column);
}

TEST_F(Export, DataSetModeByteExamples) {
    write_file(path("ds.json"), byte_examples);
    ToolResult r = run(tool, {"--engine", engine, "--dataset", "ds.json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto records = wk3dump::read_file(path("bytes.WK3").string());
    // Values are ten-byte floats, lowest byte first, with the sign in the top bit of the last
    // byte: C0 for -2.5 against 3F for 1.0. The text "-0" in the last row must come out as all
    // zero bytes, without a sign. Data row n of the JSON lands on worksheet row n, below the names
    // in row 0.
    EXPECT_EQ(number_bytes(records, 1, 0), "00 00 00 00 00 00 00 80 FF 3F ");
    EXPECT_EQ(number_bytes(records, 2, 0), "00 00 00 00 00 00 00 A0 00 C0 ");
    EXPECT_EQ(number_bytes(records, 3, 0), "00 00 00 00 00 00 39 AB 0D 40 ");
    EXPECT_EQ(number_bytes(records, 4, 0), "00 00 00 00 00 00 00 00 00 00 ");
    EXPECT_EQ(cell_body(records, 22, 0, 1), "00 00 00 01 22 41 47 45 00 ");  // the LABEL of AGE

    Grid grid = cell_grid(path("bytes.WK3"));
    EXPECT_EQ(grid.at({0, 1}).text, "AGE");
    // Names over numeric columns carry the right-aligning prefix and names over character columns
    // the left-aligning one.
    EXPECT_EQ(grid.at({0, 1}).prefix, '"');
    EXPECT_EQ(grid.at({0, 3}).prefix, '\'');
    // Data-set dates count days from 1960-01-01, so 0 becomes 21916 and 51134 becomes 73050. For
    // -21914 the sum would be 2, but days before March 1900 get one less, as the extra 29 February
    // is not yet counted; 1900-01-01 is therefore 1.
    EXPECT_EQ(grid.at({1, 1}).number, 21916);
    EXPECT_EQ(grid.at({2, 1}).number, 1);
    EXPECT_EQ(grid.at({3, 1}).number, 73050);
    // Datetimes count seconds from the same day: 43200 is half a day, hence 21916.5.
    EXPECT_EQ(grid.at({1, 2}).number, 21916.5);
    EXPECT_EQ(grid.at({2, 2}).kind, NA);
    // A plain string is padded with blanks to the column length of 4, so the empty string becomes
    // four blanks, not an empty cell. An explicit length of 2 cuts xyz to xy and adds no padding.
    // S sits in column 3 because HIDDEN takes no column, and the rows carry no value for it.
    EXPECT_EQ(grid.at({1, 3}).text, "ab  ");
    EXPECT_EQ(grid.at({2, 3}).text, "xy");
    EXPECT_EQ(grid.at({3, 3}).text, "    ");
    EXPECT_EQ(grid.count({1, 4}), 0u);  // the unselected column has no cell anywhere
}

TEST_F(Export, DataSetFailureLeavesTheTargetUntouched) {
    // The target exists beforehand, and the first data row is valid. Day 51135 is one past the
    // last date that can be stored, so the failure comes only at the second row, and the old file
    // must still be whole.
    write_file(path("out.WK3"), "old contents");
    write_file(path("ds.json"), R"({"name": "out", "columns": [{"name": "D", "format": "DATE"}],
                                    "rows": [[0], [51135]]})");
    ToolResult r = run(tool, {"--engine", engine, "--dataset", "ds.json"});
    EXPECT_EQ(r.exit_code, 1);
    std::string first_line = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first_line.find("0x8002a86d"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(path("out.WK3")), "old contents");
    EXPECT_EQ(listing(), (std::vector<std::string>{"ds.json", "out.WK3"}));
}

TEST_F(Export, MalformedDataSetFileNamesThePosition) {
    write_file(path("ds.json"), "{\n  \"name\": \"x\",\n  \"rows\": [1,]\n}\n");
    ToolResult r = run(tool, {"--engine", engine, "--dataset", "ds.json"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("ds.json:3:", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": malformed JSON"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"ds.json"});
}

TEST_F(Export, InstalledToolFindsTheInstalledEngine) {
    // Installs the build tree into the scratch directory, so the tool runs away from where it was
    // built. No --engine is passed afterwards: the engine has to be found from the installed
    // layout.
    ToolResult install =
        run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", path("prefix").string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    write_file(path("in.csv"), "a,b\n1,x\n");
    ToolResult r = run(path("prefix/bin/wk3export").string(), {"in.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(cell_grid(path("in.WK3")).at({1, 1}).text, "x");
}

}  // namespace
}  // namespace wk3export_test
