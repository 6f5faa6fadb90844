// The built tools against what can go wrong around their input: standard
// descriptors closed at the start, files that change between the passes,
// lines no worksheet could hold, standard input without end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

using namespace std::string_literals;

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

// What the tool took of a standard input without end, and how it ended.
struct Fed {
    std::size_t bytes = 0;  // written before the tool closed its end, up to the cap
    int exit_code = -1;
    std::string err;
};

class EndlessInput : public ScratchTest {
protected:
    // Runs the tool in the scratch directory, TMPDIR there too, with `line`
    // written to its standard input again and again until it stops reading
    // or `cap` bytes went.
    Fed feed(const std::vector<std::string>& args, const std::string& line, std::size_t cap) {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) return {};
        const std::string err_file = path("tool.err").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipe_ends[0], 0);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
            ::setenv("TMPDIR", dir_.path().c_str(), 1);
            std::vector<const char*> argv{tool.c_str(), "--engine", engine.c_str()};
            for (const std::string& a : args) argv.push_back(a.c_str());
            argv.push_back(nullptr);
            if (!std::freopen(err_file.c_str(), "w", stderr)) ::_exit(127);
            ::execv(tool.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(pipe_ends[0]);
        auto* before = std::signal(SIGPIPE, SIG_IGN);
        std::string block;
        while (block.size() < (64u << 10)) block += line;
        Fed fed;
        while (fed.bytes < cap) {
            const ssize_t n = ::write(pipe_ends[1], block.data(), block.size());
            if (n <= 0) break;
            fed.bytes += static_cast<std::size_t>(n);
        }
        ::close(pipe_ends[1]);
        std::signal(SIGPIPE, before);
        int status = 0;
        ::waitpid(pid, &status, 0);
        fed.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        fed.err = read_file(path("tool.err"));
        std::filesystem::remove(path("tool.err"));
        return fed;
    }
    static constexpr std::size_t cap = std::size_t{64} << 20;
};

// The first pass stops at the rows the worksheet is to hold, and the second
// reads what the first did.
TEST_F(EndlessInput, MaxRowsStopsTheReading) {
    const Fed fed = feed({"--max-rows", "5", "-", "out"}, "1,two\n", cap);
    EXPECT_EQ(fed.exit_code, 0) << fed.err;
    EXPECT_LT(fed.bytes, cap / 8);
    EXPECT_NE(fed.err.find("the rows after the first 5 dropped"), std::string::npos) << fed.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"out.WK3"});
    const ToolResult cells = run(dump, {"--cells", "out.WK3"});
    EXPECT_EQ(cells.out, "1,two\n1,two\n1,two\n1,two\n1,two\n1,two\n");
}

TEST_F(EndlessInput, TheRowLimitStopsTheReading) {
    const Fed fed = feed({"-", "out"}, "1\n", cap);
    EXPECT_EQ(fed.exit_code, 2);
    EXPECT_LT(fed.bytes, cap / 8);
    EXPECT_NE(fed.err.find("more than 8191 data rows"), std::string::npos) << fed.err;
    EXPECT_TRUE(listing().empty());
}

// The spool goes where TMPDIR says, as every other temporary file of the tool.
TEST_F(ClosedDescriptors, SpoolHonoursTmpdir) {
    const std::string csv = long_labels_csv(2100);
    ToolResult r = run("sh",
                       {"-c", "TMPDIR=./no-such-dir exec \"$0\" \"$@\"", tool, "--engine", engine,
                        "-q", "-", "out"},
                       &csv);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("cannot make a temporary file in ./no-such-dir for standard input"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(listing().empty());
}

}  // namespace
}  // namespace wk3export_test
