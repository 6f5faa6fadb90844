// The wk3dump executable end to end: its output lines and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/reading/wk3_reader.h"
#include "tests/core/reading/wk3_bytes.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

using namespace wk3dump_test;
using wk3test::read_file;
using wk3test::ScratchDir;
using wk3test::shell_quoted;

// What one run of the tool left behind. A status of -1 means there was no normal exit, which no
// expected exit code can match.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell. The captured output goes to two fixed files in the scratch
// directory, so each run overwrites the last and the results are read into memory before the next.
class DumpTool : public testing::Test {
protected:
    Outcome run(const std::string& args) {
        const auto out_path = dir_ / "stdout";
        const auto err_path = dir_ / "stderr";
        const std::string command = shell_quoted(WK3DUMP_EXECUTABLE) + " " + args + " >" +
                                    shell_quoted(out_path.string()) + " 2>" +
                                    shell_quoted(err_path.string());
        Outcome result;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, so the code has to be extracted
        // before it can be compared.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = read_file(out_path);
        result.err = read_file(err_path);
        return result;
    }

    ScratchDir dir_{"wk3dump_cli"};
};

// The offsets follow from a four-byte prefix before each body: the BOF takes 4 + 26 = 30 bytes, so
// the label starts at 0x1e, and its 4 + 9 bytes put the number at 0x2b. The file ends at 0x55.
TEST_F(DumpTool, ListsEveryRecordOfTheTinyFile) {
    const Outcome r = run(shell_quoted(dir_.write("tiny.WK3", tiny_file())));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "00000000 BOF 26 last_row=1 last_column=1 byte16=1\n"
              "0000001e LABEL 9 row=0 column=0 prefix=\" text=\"AGE\"\n"
              "0000002b NUMBER 14 row=1 column=0 value=1\n"
              "0000003d FORMULA 16 row=1 column=1 NA formula=1f 03\n"
              "00000051 EOF 0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(DumpTool, CellsPrintsTheGridAsCsv) {
    // The cells reach row 3 and column 2 although the default BOF states row 1 and column 1, so
    // the grid takes its size from the cells. Row 2 has no cell and still gives a line of empty
    // fields.
    const Bytes file = bof() + label(0, 0, '"', "AGE") + label(0, 2, '\'', "Smith, \"Jr\"") +
                       number(1, 0, one) + formula_na(1, 1) + number(3, 2, one) + eof();
    const Outcome r = run("--cells " + shell_quoted(dir_.write("grid.WK3", file)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "AGE,,\"Smith, \"\"Jr\"\"\"\n1,#N/A,\n,,\n,,1\n");
}

// Status 1 is for input that cannot be read, 2 for content that is not a well-formed WK3 file and
// for a wrong command line. A cut record is reported at its start, not where the bytes run out:
// the number missing part of its body is at 0x1e. A missing EOF is reported at the end of the
// data, 30 + 18 = 48 or 0x30.
TEST_F(DumpTool, ExitCodesTellUnreadableFromMalformed) {
    const struct {
        const char* what;
        std::string args;
        int status;
        // Matched as a substring, so the wording around it may change without breaking the case.
        const char* message;  // part of standard error
    } cases[] = {
        {"missing file", shell_quoted((dir_ / "none.WK3").string()), 1, "none.WK3"},
        {"directory", shell_quoted(dir_.path().string()), 1, "cannot read"},
        {"truncated body",
         shell_quoted(dir_.write("cut.WK3", bof() + number(0, 0, one).substr(0, 9))), 2,
         "offset 0x0000001e"},
        {"truncated prefix", shell_quoted(dir_.write("prefix.WK3", tiny_file() + bytes({1}))), 2,
         "offset 0x00000055"},
        {"not BOF first", shell_quoted(dir_.write("nobof.WK3", eof() + bof())), 2,
         "offset 0x00000000"},
        {"short cell body in --cells",
         "--cells " +
             shell_quoted(dir_.write("short.WK3", bof() + record(23, address(0, 0)) + eof())),
         2, "offset 0x0000001e"},
        {"no EOF record", shell_quoted(dir_.write("noeof.WK3", bof() + number(0, 0, one))), 2,
         "offset 0x00000030: no EOF record"},
        {"record after EOF", shell_quoted(dir_.write("after.WK3", tiny_file() + number(0, 0, one))),
         2, "offset 0x00000055: a NUMBER record after EOF"},
        {"endless zeros", "/dev/zero", 2, "not a WK3 file: its BOF record is 0 bytes, not 26"},
        // After a BOF, zero bytes are zero-length records without end: refused
        // at the most records a worksheet holds, not read without bound.
        {"zeros after a BOF",
         shell_quoted(dir_.write("zeros.WK3", bof() + Bytes(4 * (wk3dump::max_records + 1), '\0'))),
         2, "more records than a worksheet holds"},
        {"a CSV file", shell_quoted(dir_.write("data.csv", "id,name\n1,x\n")), 2,
         "data.csv: offset 0x00000000: not a WK3 file: it does not begin with a BOF record"},
        {"another format's BOF", shell_quoted(dir_.write("old.WK1", bytes({0, 0, 2, 0, 6, 4}))), 2,
         "not a WK3 file: its BOF record is 2 bytes, not 26"},
        {"three bytes", shell_quoted(dir_.write("three.WK3", bytes({0, 0, 26}))), 2,
         "not a WK3 file: 3 bytes, too short to begin with a BOF record"},
        {"not WK3 on standard input", "- <" + shell_quoted(dir_.write("in.csv", "a,b\n")), 2,
         "wk3dump: standard input: offset 0x00000000: not a WK3 file"},
        {"no file", "", 2, "no file"},
        {"unknown option", "--bogus x.WK3", 2, "--bogus"},
    };
    // The files were all written while the table was built, so a case must not reuse the file name
    // of another.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
}

// Each refusal of the command line, whole: one line and the hint, exit code 2.
TEST_F(DumpTool, CommandLineRefusals) {
    const std::string file = shell_quoted(dir_.write("tiny.WK3", tiny_file()));
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "no file given"},
        {"--cells", "no file given"},
        {"--bogus " + file, "unknown option --bogus"},
        {"-x " + file, "unknown option -x"},
        {"--cells=1 " + file, "unknown option --cells=1"},
        {"--help=1", "unknown option --help=1"},
        {file + " --encoding", "--encoding needs a value"},
        {file + " " + file, "one file at a time"},
        {"--raw " + file, "--raw and --encoding go with --cells"},
        {"--encoding=none " + file, "--raw and --encoding go with --cells"},
        {"--cells --encoding NO-SUCH-PAGE-NAME " + file,
         "unknown encoding NO-SUCH-PAGE-NAME (iconv knows no such code page)"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "wk3dump: " + std::string(c.message) + "\nTry 'wk3dump --help'.\n")
            << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

// Every way of giving the options reads the file the same.
TEST_F(DumpTool, OptionsInEveryPlaceAndSpelling) {
    const std::string file = shell_quoted(dir_.write("tiny.WK3", tiny_file()));
    const Outcome expected = run("--cells --raw --encoding CP850 " + file);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (const std::string& args :
         {file + " --raw --encoding=CP850 --cells", "--encoding=cp850 --raw --cells -- " + file}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, expected.out) << args;
    }
}

TEST_F(DumpTool, DashReadsStandardInput) {
    const std::string file = shell_quoted(dir_.write("tiny.WK3", tiny_file()));
    const Outcome listing = run(file);
    const Outcome piped = run("- <" + file);
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Compared with the listing of the same file by path, so the two ways of reading must agree
    // byte for byte.
    EXPECT_EQ(piped.out, listing.out);
    const Outcome cells = run("--cells - <" + file);
    EXPECT_EQ(cells.status, 0) << cells.err;
    EXPECT_EQ(cells.out, "AGE,\n1,#N/A\n");
}

// The grid reads only the cells and the formats, but a file the listing
// refuses is no file to show either.
TEST_F(DumpTool, CellsRefuseWhatTheListingRefuses) {
    // Each header holds one fault and is followed by a sound cell and an EOF, so a refusal can be
    // due to the header alone.
    const struct {
        const char* what;
        Bytes header;  // the BOF record and what follows it
    } cases[] = {
        {"one-byte BOF body", record(0, bytes({0}))},
        {"odd column-width record", bof() + record(7, bytes({0, 0, 0, 0, 9}))},
        {"short format record", bof() + record(19, bytes({0, 2, 1, 0}))},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.what) + ".WK3";
        const Bytes file = c.header + number(0, 0, one) + eof();
        const std::string path = shell_quoted(dir_.write(name, file));
        // Both modes run on the same file. The grid does not need the column widths, for example,
        // but must still refuse a width record with half a pair.
        const Outcome listed = run(path);
        EXPECT_EQ(listed.status, 2) << c.what;
        const Outcome shown = run("--cells " + path);
        EXPECT_EQ(shown.status, 2) << c.what;
        EXPECT_NE(shown.err.find("offset 0x"), std::string::npos) << c.what << ": " << shown.err;
    }
}

// Cells of another sheet at the same address would replace those of the
// first in a single grid.
TEST_F(DumpTool, CellsRefuseASecondSheet) {
    // An address is a two-byte row, then a sheet byte and a column byte. This one is row 0, sheet
    // 1, column 0, and without the refusal its value 1 would take the place of the #N/A in the
    // first sheet.
    const Bytes other_sheet = record(23, u16(0) + bytes({1, 0}) + one);
    const Bytes file = bof() + number(0, 0, na) + other_sheet + eof();
    const Outcome r = run("--cells " + shell_quoted(dir_.write("sheets.WK3", file)));
    EXPECT_EQ(r.status, 2);
    // Nothing may be printed before the refusal, or a caller could take a partial grid for the
    // whole.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("sheet 1"), std::string::npos) << r.err;
    // The listing has no such limit, since it shows records one by one and merges nothing.
    EXPECT_EQ(run(shell_quoted(dir_.path().string() + "/sheets.WK3")).status, 0);
}

// The column record has two bytes and so lacks its last row. The lines before it are still
// printed, unlike in the grid, and the EOF behind it is not reached.
TEST_F(DumpTool, ListingStopsAtTheFirstUndecodableRecord) {
    const Bytes file = bof() + record(31, bytes({0, 1})) + eof();
    const Outcome r = run(shell_quoted(dir_.write("short.WK3", file)));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "00000000 BOF 26 last_row=1 last_column=1 byte16=1\n");
    EXPECT_NE(r.err.find("offset 0x0000001e"), std::string::npos) << r.err;
}

TEST_F(DumpTool, HelpAndVersion) {
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: wk3dump"), std::string::npos);
    EXPECT_NE(help.out.find("--cells"), std::string::npos);
    const Outcome version = run("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("wk3dump ", 0), 0u) << version.out;
}

}  // namespace
