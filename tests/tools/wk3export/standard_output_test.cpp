// `-` as the output through the built tool: a reader that stops early, with
// SIGPIPE ignored or not, a device that fills up, a file as standard output;
// every failure is reported and leaves nothing in the temporary directory.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

using wk3test::shell_quoted;

class StandardOutput : public ScratchTest {
protected:
    StandardOutput() {
        // Well over what a pipe holds, so the writer meets the closed end.
        std::string csv = "a,b,c\n";
        for (int i = 0; i < 8000; ++i)
            csv += std::to_string(i) + ",x" + std::to_string(i) + "," + std::to_string(i) + ".5\n";
        write_file(path("in.csv"), csv);
        fs::create_directory(path("tmp"));
    }
    // The tool writing in.csv to standard output, its temporaries in tmp/, as
    // a shell command.
    std::string exporter(const std::string& options = "") const {
        return "env TMPDIR=tmp " + shell_quoted(tool) + " --engine " + shell_quoted(engine) + " " +
               options + " in.csv -";
    }
    ToolResult shell(const std::string& command) { return run("bash", {"-c", command}); }
    bool temporaries_left() const { return !fs::is_empty(path("tmp")); }
};

TEST_F(StandardOutput, AReaderThatStopsEarlyWithSigpipeIgnoredIsAFailure) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        ToolResult r = shell("trap '' PIPE; " + exporter() +
                             " 2>.err | head -c 10 >/dev/null; s=${PIPESTATUS[0]}; cat .err >&2;"
                             " rm .err; exit $s");
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find("wk3export: cannot write to standard output: " +
                             std::string(std::strerror(EPIPE))),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(temporaries_left());
    }
}

TEST_F(StandardOutput, AReaderThatStopsEarlyEndsTheRunBySigpipeAndLeavesNothing) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        ToolResult r = shell("env --default-signal=PIPE " + exporter() +
                             " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
        EXPECT_EQ(r.exit_code, 128 + SIGPIPE) << r.err;
        EXPECT_FALSE(temporaries_left());
    }
}

TEST_F(StandardOutput, ADeviceThatFillsUpIsAFailureWithTheReason) {
    ToolResult r = shell(exporter() + " >/dev/full");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("<stdout>:"), std::string::npos) << r.err;  // no success line
    EXPECT_FALSE(temporaries_left());
}

// The lines said on standard output are part of the run: lost, they fail it.
TEST_F(StandardOutput, ASummaryThatCannotBeWrittenIsAFailure) {
    fs::create_directory(path("out"));
    write_file(path("two.csv"), "v\n1\n");
    const std::string program = shell_quoted(tool) + " --engine " + shell_quoted(engine) + " ";
    for (const char* args :
         {"in.csv o", "-O out in.csv", "-O out -j 2 in.csv two.csv", "--version"}) {
        ToolResult r = shell(program + args + " >/dev/full");
        EXPECT_EQ(r.exit_code, 1) << args << ": " << r.err;
        EXPECT_NE(r.err.find("wk3export: cannot write to standard output: " +
                             std::string(std::strerror(ENOSPC))),
                  std::string::npos)
            << args << ": " << r.err;
    }
    EXPECT_EQ(shell(program + "-q in.csv o >/dev/full").exit_code, 0);
}

TEST_F(StandardOutput, AFileAsStandardOutputReachesTheDiskUnlessNoSync) {
    WK3_REQUIRE(wk3test::strace_present(), "strace, able to trace here");
    for (const std::string options : {"", "--no-sync"}) {
        SCOPED_TRACE(options);
        std::string command = "env";
        for (const std::string& word :
             traced({"-f", "-y", "-o", ".trace", "-e", "trace=fsync"}, {}))
            command += " " + shell_quoted(word);
        ToolResult r = shell(command + " " + exporter(options) + " >out.WK3");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string trace = read_file(path(".trace"));
        EXPECT_EQ(trace.find("fsync(1<" + path("out.WK3").string() + ">)") != std::string::npos,
                  options.empty())
            << trace;
        EXPECT_FALSE(temporaries_left());
        fs::remove(path(".trace"));
    }
}

}  // namespace
}  // namespace wk3export_test
