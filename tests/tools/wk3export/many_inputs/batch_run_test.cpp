// Several inputs into one directory through the built tool: each file as a
// run of its own would write it, the lines of each labelled and whole, one
// failure stopping no other, refusals before anything is read or written,
// and a termination signal handed on to the runs under way.
#include <fcntl.h>
#include <signal.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"
#include "tools/wk3export/many_inputs/labelled_lines.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

class Batch : public ScratchTest {
protected:
    void SetUp() override {
        write_file(path("a.csv"), "id,name\n1,Ann\n2,Bob\n3,Cy\n");
        write_file(path("b.tsv"), "x\ty\n1.5\t2024-01-31\n");
        fs::create_directory(path("sub"));
        write_file(path("sub/c.csv"), "when,v\n12:30,7\n");
        fs::create_directory(path("out"));
    }
    ToolResult exporter(std::vector<std::string> args, const std::string* input = nullptr) {
        args.insert(args.begin(), {"--engine", engine});
        return run(tool, args, input);
    }
    // A batch of the two inputs into out/, two at once, in the scratch
    // directory with its output thrown away; its process, or -1.
    pid_t start_quiet_batch(const char* first, const char* second) const {
        const pid_t batch = ::fork();
        if (batch == 0) {
            if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO), ::dup2(quiet, STDERR_FILENO);
            ::execl(tool.c_str(), tool.c_str(), "--engine", engine.c_str(), "-O", "out", "-j", "2",
                    first, second, static_cast<char*>(nullptr));
            ::_exit(121);
        }
        return batch;
    }
    std::vector<std::string> in_out() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path("out")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The files a batch writes are those one run per input writes, and its lines
// are each run's, labelled, in the order of the inputs however many run at once.
TEST_F(Batch, EachInputBecomesTheFileItsOwnRunWritesWithItsLinesInInputOrder) {
    const std::vector<std::string> inputs = {"a.csv", "b.tsv", "sub/c.csv"};
    fs::create_directory(path("single"));
    std::string single_out;
    std::vector<std::string> single_err;
    for (const std::string& input : inputs) {
        const std::string name = fs::path(input).stem().string();
        ToolResult r = exporter({input, "single/" + name});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        single_out += input + ": " + r.out;
        for (const std::string& line : lines_of(r.err)) single_err.push_back(line);
    }
    const std::string dir = path("out").string();
    for (const char* jobs : {"1", "3"}) {
        fs::remove_all(path("out"));
        fs::create_directory(path("out"));
        std::vector<std::string> args = {"-O", "out", "-j", jobs};
        args.insert(args.end(), inputs.begin(), inputs.end());
        ToolResult r = exporter(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string expected = single_out;
        for (const char* name : {"single/a.WK3", "single/b.WK3", "single/c.WK3"}) {
            const std::string from = path(name).string();
            expected.replace(expected.find(from), from.size(),
                             dir + "/" + fs::path(name).filename().string());
        }
        EXPECT_EQ(r.out, expected + "3 files converted, 0 failed\n") << "-j " << jobs;
        EXPECT_EQ(lines_of(r.err), single_err) << "-j " << jobs;
        for (const char* name : {"a.WK3", "b.WK3", "c.WK3"})
            EXPECT_EQ(read_file(path("out") / name), read_file(path("single") / name)) << name;
        EXPECT_EQ(in_out(), (std::vector<std::string>{"a.WK3", "b.WK3", "c.WK3"}));
    }
}

TEST_F(Batch, OneInputIntoADirectoryIsThatInputWithItsNameThere) {
    ToolResult batch = exporter({"-O", "out/", "a.csv"});
    ASSERT_EQ(batch.exit_code, 0) << batch.err;
    fs::create_directory(path("single"));
    ToolResult single = exporter({"a.csv", "single/a"});
    ASSERT_EQ(single.exit_code, 0) << single.err;
    EXPECT_EQ(batch.out,
              path("out/a.WK3").string() + ": 3 rows, 2 columns, 0 date or time columns\n");
    EXPECT_EQ(batch.err, single.err);
    EXPECT_EQ(read_file(path("out/a.WK3")), read_file(path("single/a.WK3")));
}

TEST_F(Batch, AFailingFileStopsNoOtherAndTheWorstStatusIsTheBatchs) {
    write_file(path("short.csv"), "p,q\n1,2\n3\n");
    ToolResult r =
        exporter({"-q", "-O", "out", "-j", "2", "short.csv", "a.csv", "gone.csv", "sub/c.csv"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0].rfind("short.csv:3: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "wk3export: gone.csv: cannot read gone.csv: No such file or directory");
    EXPECT_EQ(lines[2], "wk3export: 2 files converted, 2 failed");
    EXPECT_EQ(in_out(), (std::vector<std::string>{"a.WK3", "c.WK3"}));
}

// Fewer processes than files, as many as files, more asked for than files:
// each file's lines, status and worksheet are those of the tool run on it
// alone, whatever the files converted before it in the same process did
// (failed, read the standard input, warned).
TEST_F(Batch, EachFileIsConvertedAsAloneWhateverWentBeforeIt) {
    write_file(path("short.csv"), "p,q\n1,2\n3\n");
    write_file(path("warns.csv"), "n,t\n1," + std::string(3000, 'x') + "\n");
    const std::string csv = "v\n5\n6\n";
    const std::vector<std::string> inputs = {"short.csv", "a.csv", "/dev/stdin", "warns.csv",
                                             "gone.csv",  "b.tsv", "sub/c.csv"};
    fs::create_directory(path("single"));
    std::vector<std::string> expected_err, expected_out;
    int worst = 0, failed = 0;
    for (const std::string& input : inputs) {
        const std::string name = fs::path(input).stem().string();
        ToolResult r = exporter({input, "single/" + name}, input == "/dev/stdin" ? &csv : nullptr);
        worst = std::max(worst, r.exit_code);
        failed += r.exit_code != 0;
        for (const std::string& line : lines_of(r.err))
            expected_err.push_back(wk3export::labelled_line(input, line));
        for (std::string line : lines_of(r.out)) {
            const std::string from = path("single").string() + "/";
            if (line.find(from) != std::string::npos)
                line.replace(line.find(from), from.size(), path("out").string() + "/");
            expected_out.push_back(wk3export::labelled_line(input, line));
        }
    }
    ASSERT_EQ(failed, 2);
    expected_err.push_back("wk3export: 5 files converted, 2 failed");
    for (const char* jobs : {"1", "3", "7", "9"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(path("out"));
        fs::create_directory(path("out"));
        std::vector<std::string> args = {"-O", "out", "-j", jobs};
        args.insert(args.end(), inputs.begin(), inputs.end());
        ToolResult r = exporter(args, &csv);
        EXPECT_EQ(r.exit_code, worst) << r.err;
        EXPECT_EQ(lines_of(r.err), expected_err);
        EXPECT_EQ(lines_of(r.out), expected_out);
        EXPECT_EQ(in_out(),
                  (std::vector<std::string>{"a.WK3", "b.WK3", "c.WK3", "stdin.WK3", "warns.WK3"}));
        for (const std::string& name : in_out())
            EXPECT_EQ(read_file(path("out") / name), read_file(path("single") / name)) << name;
    }
}

// The run of an input that is the batch's standard input reads it, as the
// tool given that input alone does; the other runs read none.
TEST_F(Batch, AnInputThatIsTheStandardInputIsRead) {
    const std::string csv = "v\n5\n6\n";
    fs::create_directory(path("single"));
    ASSERT_EQ(exporter({"-q", "/dev/stdin", "single/stdin"}, &csv).exit_code, 0);
    for (const char* jobs : {"1", "2"}) {
        ToolResult r = exporter({"-q", "-O", "out", "-j", jobs, "a.csv", "/dev/stdin"}, &csv);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(path("out/stdin.WK3")), read_file(path("single/stdin.WK3")));
        ASSERT_EQ(exporter({"-q", "a.csv", "single/a"}).exit_code, 0);
        EXPECT_EQ(read_file(path("out/a.WK3")), read_file(path("single/a.WK3")));
    }
}

// An input's name with a line break, a carriage return or a terminal's
// escape sequence: every line still carries one input's name, escaped, and no
// control character but the line ends reaches the terminal.
TEST_F(Batch, ANamesControlCharactersMakeNoLineOfAnotherInput) {
    write_file(path("b.csv"), "v\n1\n");
    const std::string forging = "z\nb.csv", commanding = "e\x1b[2J\r.csv";
    write_file(path(forging), "v\nbar\n");
    write_file(path(commanding), "v\nbaz\n");
    for (const char* jobs : {"1", "3"}) {
        ToolResult r = exporter({"-O", "out", "-j", jobs, "a.csv", "b.csv", forging, commanding});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::size_t of_b = 0;
        for (const std::string& line : lines_of(r.err + r.out)) {
            for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
            of_b += line.rfind("b.csv: ", 0) == 0;
            const bool labelled = line.rfind("a.csv: ", 0) == 0 || line.rfind("b.csv: ", 0) == 0 ||
                                  line.rfind("z\\nb.csv: ", 0) == 0 ||
                                  line.rfind("e\\x1b[2J\\r.csv: ", 0) == 0 ||
                                  line == "4 files converted, 0 failed";
            EXPECT_TRUE(labelled) << line;
        }
        EXPECT_EQ(of_b, 2u) << r.err << r.out;  // its column and the file written
        EXPECT_TRUE(fs::exists(path("out") / "z\nb.WK3"));
    }
    ToolResult single = exporter({"-O", "out", forging});
    ASSERT_EQ(single.exit_code, 0) << single.err;
    EXPECT_EQ(single.err, "z\\nb.csv: column 1 (v): text, width 3, because of 'bar' on line 2\n");
    EXPECT_EQ(single.out, common::escaped_controls(path("out/z\nb.WK3").string()) +
                              ": 1 row, 1 column, 0 date or time columns\n");
}

// A batch sweeps its directory once for what a killed run left there, not
// once per file.
TEST_F(Batch, WhatAKilledRunLeftInTheDirectoryGoesWithTheBatch) {
    write_file(path("out/.wk3abcdefghijkl"), std::string(40000, 'w'));
    ToolResult r = exporter({"-q", "-O", "out", "-j", "2", "a.csv", "b.tsv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(in_out(), (std::vector<std::string>{"a.WK3", "b.WK3"}));
}

// Nothing is read before these are refused: the inputs named do not exist.
TEST_F(Batch, RefusalsComeBeforeAnythingIsReadOrWritten) {
    const std::string several =
        "to convert several files give -O DIR (-O . for the current directory)";
    const struct {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"-O", "nope", "x.csv", "y.csv"}, 1, "wk3export: directory nope/ does not exist\n"},
        {{"-O", "a.csv", "x.csv", "y.csv"}, 1, "wk3export: a.csv is not a directory\n"},
        {{"-O", "out", "x.csv", "y.csv", "x.tsv"},
         2,
         "wk3export: x.csv and x.tsv would both be written to out/x.WK3: convert one of them on "
         "its own with INPUT OUTPUT\n"},
        {{"x.csv", "db.CSV"},
         2,
         "wk3export: the output db.CSV is named like an input: " + several + "\n"},
        {{"x.csv", "y.csv", "z.csv"},
         2,
         "wk3export: too many operands: INPUT [OUTPUT]; " + several + "\n"},
        {{"-O", "out", "-o", "x", "y.csv"},
         2,
         "wk3export: -o names the one output, -O DIR the directory of every output: give one of "
         "them\n"},
    };
    for (const auto& c : cases) {
        ToolResult r = exporter(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(in_out().empty());
    }
}

TEST_F(Batch, SplitAndDryRunWorkPerInput) {
    std::string big = "n\n";
    for (int i = 0; i < 8200; ++i) big += std::to_string(i) + "\n";
    write_file(path("big.csv"), big);
    ToolResult checked = exporter({"-q", "--dry-run", "-O", "out", "big.csv", "a.csv"});
    EXPECT_EQ(checked.exit_code, 2) << checked.err;  // a worksheet holds fewer rows
    EXPECT_NE(checked.err.find("wk3export: 1 file checked, 1 failed"), std::string::npos)
        << checked.err;
    EXPECT_TRUE(in_out().empty());
    ToolResult dry = exporter({"--dry-run", "--split", "-O", "out", "big.csv", "a.csv"});
    EXPECT_EQ(dry.exit_code, 0) << dry.err;
    EXPECT_EQ(dry.out.substr(dry.out.rfind('\n', dry.out.size() - 2) + 1),
              "2 files checked, 0 failed\n");
    EXPECT_TRUE(in_out().empty());

    ToolResult split = exporter({"--split", "-O", "out", "-j", "2", "big.csv", "a.csv"});
    ASSERT_EQ(split.exit_code, 0) << split.err;
    const std::string dir = path("out").string();
    EXPECT_EQ(split.out, "big.csv: " + dir + "/big.WK3: 8191 rows\nbig.csv: " + dir +
                             "/big_2.WK3: 9 rows\nbig.csv: 2 files: 8200 rows, 1 column, 0 date "
                             "or time columns\na.csv: " +
                             dir +
                             "/a.WK3: 3 rows\na.csv: 1 file: 3 rows, 2 columns, 0 date or "
                             "time columns\n2 files converted, 0 failed\n");
    EXPECT_EQ(in_out(), (std::vector<std::string>{"a.WK3", "big.WK3", "big_2.WK3"}));
}

// The first input, a FIFO, is held open until the second file has been
// written: its lines still come first.
TEST_F(Batch, LinesFollowTheInputsOrderNotTheOrderTheRunsEnd) {
    ASSERT_EQ(::mkfifo(path("slow.csv").c_str(), 0600), 0);
    const std::string command = "cd " + shell_quoted(dir_.path().string()) + " && " +
                                shell_quoted(tool) + " --engine " + shell_quoted(engine) +
                                " -O out -j 2 slow.csv a.csv >.batch.out 2>.batch.err";
    const pid_t batch = ::fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(121);
    }
    const int fifo = ::open(path("slow.csv").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    for (int i = 0; i < 6000 && !fs::exists(path("out/a.WK3")); ++i) ::usleep(10000);
    EXPECT_TRUE(fs::exists(path("out/a.WK3")));
    ::close(fifo);
    int status = 0;
    ASSERT_EQ(::waitpid(batch, &status, 0), batch);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    const std::vector<std::string> err = lines_of(read_file(path(".batch.err")));
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front().rfind("wk3export: slow.csv: ", 0), 0u) << err.front();
    EXPECT_EQ(err.back(), "wk3export: 1 file converted, 1 failed");
    EXPECT_EQ(err.size(), 4u);  // and a.csv's two column lines between them
    EXPECT_EQ(read_file(path(".batch.out")), "a.csv: " + path("out/a.WK3").string() +
                                                 ": 3 rows, 2 columns, 0 date or time columns\n");
}

// A run killed from outside: the batch says so, counts it as failed and goes
// on with the next file, also where the process killed had converted a file
// before it.
TEST_F(Batch, ARunEndedByASignalIsAFailureThatSaysWhichSignal) {
    struct Case {
        std::vector<std::string> inputs;
        std::vector<std::string> written;
        const char* last;
    };
    const Case cases[] = {
        {{"slow.csv", "a.csv"}, {"a.WK3"}, "wk3export: 1 file converted, 1 failed\n"},
        {{"a.csv", "slow.csv", "b.tsv"},
         {"a.WK3", "b.WK3"},
         "wk3export: 2 files converted, 1 failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.size());
        fs::remove_all(path("out"));
        fs::create_directory(path("out"));
        fs::remove(path("slow.csv"));
        ASSERT_EQ(::mkfifo(path("slow.csv").c_str(), 0600), 0);
        std::vector<std::string> args = {tool, "--engine", engine, "-q", "-O", "out", "-j", "1"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t batch = ::fork();
        ASSERT_GE(batch, 0);
        if (batch == 0) {
            if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
            const int err = ::open(".batch.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int out = ::open(".batch.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO), ::dup2(err, STDERR_FILENO);
            ::execv(tool.c_str(), argv.data());
            ::_exit(121);
        }
        const int fifo = ::open(path("slow.csv").c_str(), O_WRONLY);
        ASSERT_GE(fifo, 0);
        const std::string id = std::to_string(batch);
        std::istringstream children(read_file("/proc/" + id + "/task/" + id + "/children"));
        pid_t run = 0;
        children >> run;
        ASSERT_GT(run, 0) << "no run under way";
        ASSERT_EQ(::kill(run, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(batch, &status, 0), batch);
        ::close(fifo);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(read_file(path(".batch.err")), "wk3export: slow.csv: ended by signal 9 (" +
                                                     std::string(::strsignal(SIGKILL)) + ")\n" +
                                                     c.last);
        EXPECT_EQ(in_out(), c.written);
    }
}

// A run blocked reading a FIFO is under way when the batch is told to end: it
// must end too (the FIFO loses its reader), and the batch by the same signal.
TEST_F(Batch, ATerminationSignalEndsEveryRunUnderWayAndThenTheBatch) {
    ASSERT_EQ(::mkfifo(path("slow.csv").c_str(), 0600), 0);
    const pid_t batch = start_quiet_batch("a.csv", "slow.csv");
    ASSERT_GE(batch, 0);
    // Opens once the run of slow.csv has opened it to read, which then waits
    // for its first bytes.
    const int fifo = ::open(path("slow.csv").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(::kill(batch, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(batch, &status, 0), batch);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // Only a reader still there would take more.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    const std::string head = "id,name\n1,Ann\n";
    const ssize_t more = ::write(fifo, head.data(), head.size());
    const int error = errno;
    ::sigaction(SIGPIPE, &old, nullptr);
    ::close(fifo);
    EXPECT_EQ(more, -1);
    EXPECT_EQ(error, EPIPE);
    for (const std::string& name : in_out()) EXPECT_EQ(name, "a.WK3");
}

#if defined(__linux__)
// A batch killed outright hands on nothing; its runs must end all the same,
// and no file appear after it. The run of a FIFO no one writes would wait
// for ever.
TEST_F(Batch, ARunEndsWhenItsBatchIsKilled) {
    for (const char* name : {"slow.csv", "slow2.csv"})
        ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned runs come to this process
    const pid_t batch = start_quiet_batch("slow.csv", "slow2.csv");
    ASSERT_GE(batch, 0);
    // Both runs under way, each waiting to open the FIFO.
    const std::string id = std::to_string(batch);
    std::vector<pid_t> runs;
    for (int wait = 0; wait < 2000 && runs.size() < 2; ++wait) {
        ::usleep(10000);
        runs.clear();
        std::istringstream children(read_file("/proc/" + id + "/task/" + id + "/children"));
        for (pid_t run = 0; children >> run;) runs.push_back(run);
    }
    ASSERT_EQ(runs.size(), 2u) << "the runs did not start";
    ASSERT_EQ(::kill(batch, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(batch, &status, 0), batch);
    for (pid_t run : runs) {
        pid_t ended = 0;
        // Bounded, so that a run that never ends fails the test, not hangs it.
        for (int wait = 0; wait < 3000 && ended == 0; ++wait) {
            ended = ::waitpid(run, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        if (ended == 0) ::kill(run, SIGKILL), ::waitpid(run, &status, 0);
        EXPECT_EQ(ended, run) << "a run outlived its batch";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(in_out().empty());
}
#endif
// On a terminal the batch keeps a line of its progress, each time written
// over and taken away before the files' lines and at the end; through pipes
// (every other test here) and with -q there is none. `script` gives the run
// a terminal.
TEST_F(Batch, ATerminalShowsTheProgressAndNothingElseDoes) {
    WK3_REQUIRE(wk3test::on_path("script"), "script (Debian: bsdutils)");
    const std::string command =
        shell_quoted(tool) + " --engine " + shell_quoted(engine) + " -O out a.csv b.tsv 2>&1";
    ToolResult r = run("script", {"-qec", command, "/dev/null"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\r\033[Kwk3export: 0 of 2 files, 0 failed; converting a.csv"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r\033[Kb.tsv: column 1 (x)"), std::string::npos) << r.out;
    const std::size_t last = r.out.find("2 files converted, 0 failed");
    ASSERT_NE(last, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\033[K", last), std::string::npos) << r.out;
    r = run("script", {"-qec",
                       shell_quoted(tool) + " --engine " + shell_quoted(engine) +
                           " -q -O out a.csv b.tsv 2>&1",
                       "/dev/null"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("\033[K"), std::string::npos) << r.out;
    r = exporter({"-O", "out", "a.csv", "b.tsv"});
    EXPECT_EQ(r.err.find("\033[K"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace wk3export_test
