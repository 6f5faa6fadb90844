// Inputs the built wk3export refuses before the engine runs: exit 2, one line
// that says what is wrong, nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

// One row of the table below: the arguments and a part of the message expected for them.
struct Refusal {
    const char* name;
    std::vector<std::string> args;  // after --engine; in.csv and ds.json are there
    std::string says;
};

// NameRefusal has no parameter and serves TEST_F; Refuses hands each test its Refusal through
// GetParam().
class NameRefusal : public ScratchTest {};
class Refuses : public ScratchTest, public testing::WithParamInterface<Refusal> {};

// Lays out the same two files and folder for each case, runs the tool with the case's arguments,
// then checks exit code, message and directory. A case may therefore name any of the three without
// making it.
TEST_P(Refuses, WithExitTwoAndOneLineSayingWhy) {
    const Refusal& c = GetParam();
    write_file(path("in.csv"), "d,t\n2099-12-31T23:59:59.9999999,x\n");
    // 1e400 is well-formed JSON but beyond the largest double, about 1.8e308.
    write_file(path("ds.json"),
               R"({"name": "out", "columns": [{"name": "N"}], "rows": [[1e400]]})");
    fs::create_directory(path("folder"));
    std::vector<std::string> args{"--engine", engine};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolResult r = run(tool, args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one line end: a second message fails the test, and so does one that is not ended.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The inputs must be all that is there, so an output or a temporary file left in the scratch
    // directory fails the test.
    EXPECT_EQ(listing(), (std::vector<std::string>{"ds.json", "folder", "in.csv"}));
}

// The lambda at the end makes each Refusal's name part of the test's name, so names must be unique
// and hold only letters, digits and underscores. An empty encoding is tried attached with =, as an
// argument of its own, and as //TRANSLIT with nothing before it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Refuses,
    testing::Values(
        // Rounded to the double the engine is sent, the moment is in 2100.
        Refusal{"DatetimeRoundingIntoTheNextCentury",
                {"in.csv", "out"},
                "in.csv:2: field 1 (d): datetime"},
        Refusal{"NumberOutOfRange", {"--dataset", "ds.json"}, "ds.json:1:"},
        Refusal{"DirectoryAsCsv", {"folder", "out"}, "folder is a directory"},
        Refusal{"DirectoryAsDataSet", {"--dataset", "folder"}, "folder is a directory"},
        Refusal{"Utf16Labels", {"--encoding", "UTF-16", "in.csv", "out"}, "one byte per character"},
        Refusal{
            "Utf32Labels", {"--encoding", "UTF-32LE", "in.csv", "out"}, "one byte per character"},
        Refusal{"Big5Labels", {"--encoding", "BIG5", "in.csv", "out"}, "one byte per character"},
        Refusal{"EmptyEncoding", {"--encoding=", "in.csv", "out"}, "the encoding's name is empty"},
        Refusal{"OnlyTranslit",
                {"--encoding", "//TRANSLIT", "in.csv", "out"},
                "the encoding's name is empty"},
        Refusal{"EmptyInputEncoding",
                {"--input-encoding", "", "in.csv", "out"},
                "the encoding's name is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine refuses these names (exit 1), or the tool before reading the
// input (2); the line says what is wrong with them.
TEST_F(NameRefusal, NamesThatCannotBeOutputsSayWhy) {
    write_file(path("in.csv"), "a\n1\n");
    const struct {
        std::string name;
        int exit_code;
        std::string says;
    } cases[] = {
        {"out.abcdefgh", 2, "the extension \"abcdefgh\": only WK3 files are written"},
        {std::string(253, 'n'), 1, "more than the 256 the host's name holds"},
    };
    for (const auto& [name, exit_code, says] : cases) {
        ToolResult r = run(tool, {"--engine", engine, "in.csv", name});
        EXPECT_EQ(r.exit_code, exit_code) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_EQ(listing(), std::vector<std::string>{"in.csv"});
    }
}

}  // namespace
}  // namespace wk3export_test
