// The built tools against what can go wrong around their input: standard
// descriptors closed at the start, files that change between the passes,
// lines no worksheet could hold, standard input without end.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

using namespace std::string_literals;

const std::string tool = WK3EXPORT_EXECUTABLE;
const std::string dump = WK3DUMP_EXECUTABLE;
const std::string engine = ENGINE_LIBRARY;

// Rows whose labels are each cut, with a warning, in the second pass.
std::string long_labels_csv(int rows) {
    std::string csv = "n,label\n";
    for (int i = 0; i < rows; ++i)
        csv += std::to_string(i) + "," + std::string(2100, 'x') + std::to_string(i) + "\n";
    return csv;
}

class ClosedDescriptors : public ScratchTest {
protected:
    // The tool run by a shell that first applies `redirections`.
    ToolResult run_with(const std::string& program, const std::string& redirections,
                        const std::vector<std::string>& args, const std::string* input = nullptr) {
        std::vector<std::string> all{"-c", "exec \"$0\" \"$@\" " + redirections, program};
        all.insert(all.end(), args.begin(), args.end());
        return run("sh", all, input);
    }
};

// The warnings of a cut label went into the worksheet, which took the
// descriptor standard error had.
TEST_F(ClosedDescriptors, AllThreeClosedLeaveTheWorksheetAsItIs) {
    write_file(path("in.csv"), long_labels_csv(3));
    ASSERT_EQ(run(tool, {"--engine", engine, "-q", "in.csv", "open"}).exit_code, 0);
    ToolResult r = run_with(tool, "<&- >&- 2>&-", {"--engine", engine, "-q", "in.csv", "closed"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(path("closed.WK3")), read_file(path("open.WK3")));
}

// Beyond 4 MiB standard input is spooled; the spool took descriptor 2 and
// each warning of the second pass was written into it where the reader stood.
TEST_F(ClosedDescriptors, ErrorClosedLeavesASpooledInputAsItIs) {
    const std::string csv = long_labels_csv(2100);
    ASSERT_GT(csv.size(), std::size_t{4} << 20);
    ASSERT_EQ(run(tool, {"--engine", engine, "-q", "-", "open"}, &csv).exit_code, 0);
    ToolResult r = run_with(tool, "2>&-", {"--engine", engine, "-q", "-", "closed"}, &csv);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(path("closed.WK3")), read_file(path("open.WK3")));
}

// wk3dump reads its file on the descriptor standard input had, and says
// what is wrong with it on the one standard error had.
TEST_F(ClosedDescriptors, DumpWithInputAndErrorClosed) {
    write_file(path("in.csv"), "a\n1\n");
    ASSERT_EQ(run(tool, {"--engine", engine, "-q", "in.csv", "out"}).exit_code, 0);
    const ToolResult open = run(dump, {"--cells", "out.WK3"});
    ASSERT_EQ(open.exit_code, 0);
    ToolResult r = run_with(dump, "<&- 2>&-", {"--cells", "out.WK3"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, open.out);
    write_file(path("bad.WK3"), "\x00\x00\x01\x00\x00"s);
    const std::string before = read_file(path("bad.WK3"));
    r = run_with(dump, "<&- 2>&-", {"bad.WK3"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(read_file(path("bad.WK3")), before);
}

}  // namespace
}  // namespace wk3export_test
