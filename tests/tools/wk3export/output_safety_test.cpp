// The built wk3export against what can go wrong around its output: a file
// size limit, terminating signals, a name as long as the directory allows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

std::string numbers_csv(int rows) {
    std::string csv = "a,b,c,d\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        csv += n + "," + n + ".5," + n + "," + n + "\n";
    }
    return csv;
}

class OutputSafety : public ScratchTest {};

TEST_F(OutputSafety, FileSizeLimitIsAFailedWriteWithItsReasonAndNothingLeft) {
    write_file(path("in.csv"), numbers_csv(2000));
    write_file(path("out.WK3"), "old contents");
    // ulimit -f counts 1024-byte blocks; the worksheet needs well over 16.
    ToolResult r = run("sh", {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", tool, "--engine", engine,
                              "in.csv", "out"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(std::strerror(EFBIG)), std::string::npos) << r.err;
    EXPECT_EQ(read_file(path("out.WK3")), "old contents");
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.csv", "out.WK3"}));
}

// The signal dispositions of a running process, from the system's view of it.
std::uint64_t signal_mask(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return 0;
}
std::uint64_t bit(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

// Every catchable signal whose default action ends the process.
constexpr int caught_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};

TEST_F(OutputSafety, CatchesTheTerminatingSignalsAndIgnoresTheFileSizeOne) {
    const fs::path fifo = path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The tool leaves a signal ignored at its start ignored (as under
        // nohup); start it with the defaults so the test's own parent does
        // not decide what it sees.
        for (int s : caught_signals) ::signal(s, SIG_DFL);
        const int in = ::open(fifo.c_str(), O_RDONLY);
        ::dup2(in, 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(tool.c_str(), tool.c_str(), "--engine", engine.c_str(), "-", path("out").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Opening the FIFO waits for the tool to open it: it runs and is reading.
    const int feed = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    // Startup is over once the tool reads; its handlers are in place by then.
    ASSERT_EQ(::write(feed, "a\n", 2), 2);
    // The write does not wait for the tool to read, so wait for every
    // handler: they are installed one after another.
    std::uint64_t wanted = 0;
    for (int s : caught_signals) wanted |= bit(s);
    std::uint64_t caught = 0;
    for (int tries = 0; tries < 10000 && (caught & wanted) != wanted; ++tries) {
        caught = signal_mask(pid, "SigCgt");
        if ((caught & wanted) != wanted) ::usleep(1000);
    }
    const std::uint64_t ignored = signal_mask(pid, "SigIgn");
    ::kill(pid, SIGTERM);
    ::close(feed);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(caught & wanted, wanted);
    EXPECT_NE(ignored & bit(SIGXFSZ), 0u);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(listing(), std::vector<std::string>{"in.fifo"});
}

TEST_F(OutputSafety, WithoutSyncTheFileIsTheSame) {
    write_file(path("in.csv"), numbers_csv(50));
    ASSERT_EQ(run(tool, {"--engine", engine, "in.csv", "synced"}).exit_code, 0);
    ToolResult r = run(tool, {"--engine", engine, "--no-sync", "in.csv", "unsynced"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(path("unsynced.WK3")), read_file(path("synced.WK3")));
}

TEST_F(OutputSafety, ReplacedTargetKeepsItsMode) {
    write_file(path("in.csv"), numbers_csv(5));
    write_file(path("out.WK3"), "old contents");
    ASSERT_EQ(::chmod(path("out.WK3").c_str(), 0600), 0);
    ASSERT_EQ(run(tool, {"--engine", engine, "in.csv", "out"}).exit_code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("out.WK3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A small hostile input must not take all memory or fill the disk: the tool
// runs under an address-space ceiling and a file size limit far below what
// the old faults took (2 GB per value, 26 GB of records).
class Bounded : public OutputSafety {
protected:
    void SetUp() override {
#ifdef WK3_SANITIZED
        GTEST_SKIP() << "the sanitizers reserve more address space than the ceiling";
#endif
    }
    ToolResult run_bounded(const std::vector<std::string>& args) {
        std::vector<std::string> all{"-c",
                                     "ulimit -v " + std::to_string(ceiling_kib) + " && ulimit -f " +
                                         std::to_string(file_limit_kib) + " && exec \"$0\" \"$@\"",
                                     tool,
                                     "--engine",
                                     engine,
                                     "--no-sync"};
        all.insert(all.end(), args.begin(), args.end());
        return run("sh", all);
    }
    static constexpr int ceiling_kib = 512 * 1024;
    static constexpr int file_limit_kib = 64 * 1024;
};

TEST_F(Bounded, ClaimedValueLengthIsNotMaterialized) {
    write_file(path("ds.json"),
               R"({"name": "out", "columns": [{"name": "T", "type": "C", "length": 8}],
        "rows": [[{"text": "x", "length": 2147483647}], [{"text": "y", "length": 2147483647}]]})");
    ToolResult r = run_bounded({"--dataset", "ds.json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("out.WK3")));
}

// 4.7 MB of CSV: every column has one value of the longest label. Held
// padded to each column's widest value it once took 9 GB.
TEST_F(Bounded, OneLongLabelPerColumnIsNotPaddedThroughTheTable) {
    const int columns = 256, rows = 8190;
    std::string csv;
    for (int c = 0; c < columns; ++c) csv += (c ? ",c" : "c") + std::to_string(c);
    csv += '\n';
    const std::string label(2032, 'L');
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) csv += ',';
            csv += r == c ? label : "x";
        }
        csv += '\n';
    }
    write_file(path("wide.csv"), csv);
    ToolResult r = run_bounded({"-q", "wide.csv", "wide"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("wide.WK3")));
}

TEST_F(Bounded, MostNegativeRowCountWritesAnOrdinaryFile) {
    write_file(path("ds.json"), R"({"name": "out", "rows_expected": -2147483648,
        "columns": [{"name": "N"}], "rows": [[1], [2]]})");
    ToolResult r = run_bounded({"--dataset", "ds.json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_LT(fs::file_size(path("out.WK3")), 64u * 1024);
}

std::vector<std::string> hidden_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
}

// Killed between naming the finished file and putting it in place, a run
// leaves it under its hidden name; the next run in the directory removes it,
// and so does a program writing there through the C API's host.
TEST_F(OutputSafety, AFileAKilledRunLeftGoesWithTheNextRunThere) {
    if (!wk3test::strace_present()) GTEST_SKIP() << "strace is not installed or cannot trace";
    write_file(path("s.csv"), numbers_csv(3000));
    fs::create_directory(path("out"));
    for (const char* step : {"renameat,renameat2,rename", "linkat"}) {
        SCOPED_TRACE(step);
        ToolResult killed =
            run("env", traced({"-f", "-o", "/dev/null", "-e", "trace=" + std::string(step), "-e",
                               "inject=" + std::string(step) + ":signal=KILL"},
                              {tool, "--engine", engine, "-q", "s.csv", "out/new"}));
        ASSERT_NE(killed.exit_code, 0);
        const std::vector<std::string> left = hidden_in(path("out"));
        if (std::string(step) == "linkat") {
            EXPECT_TRUE(left.empty());  // the unnamed file went with the process
            continue;
        }
        ASSERT_EQ(left.size(), 1u) << "the kill left no file: nothing to remove";
        EXPECT_GT(fs::file_size(path("out") / left[0]), 30000u);
        ToolResult next = run(tool, {"--engine", engine, "-q", "s.csv", "out/other"});
        ASSERT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(hidden_in(path("out")), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(path("out/new.WK3")));
    }
}

}  // namespace
}  // namespace wk3export_test
