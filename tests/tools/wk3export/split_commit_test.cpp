// --split through the built tool, all parts or none: names checked before
// anything is written, a signal or a kill at any point, two runs on one name
// at once, replaced parts keeping their mode, owner and links, the parts of
// an earlier longer run removed with the new set, the directory synced.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>

#include <map>

#include <gtest/gtest.h>

#include "core/reading/wk3_reader.h"
#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

using wk3test::strace_present;

// rows rows whose ids start at first: 8191 rows fill a part.
std::string ids_csv(int rows, int first = 0) {
    std::string csv = "id,name\n";
    for (int i = first; i < first + rows; ++i)
        csv += std::to_string(i) + ",n" + std::to_string(i) + "\n";
    return csv;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class SplitCommit : public ScratchTest {
protected:
    std::vector<std::string> exporter_args(std::vector<std::string> args) {
        args.insert(args.begin(), {tool, "--engine", engine});
        return args;
    }
    ToolResult exporter(std::vector<std::string> args) {
        args = exporter_args(std::move(args));
        const std::string program = args.front();
        args.erase(args.begin());
        return run(program, args);
    }
    // The id in the first row of a worksheet, or -1 for a file that is none.
    int first_id(const std::string& name) {
        const std::string bytes = read_file(path(name));
        if (bytes.size() < 4 || bytes.compare(0, 4, std::string("\0\0\x1a\0", 4)) != 0) return -1;
        for (const auto& c : wk3dump::cells(wk3dump::read_file(path(name).string())))
            if (c.row == 1 && c.column == 0) return static_cast<int>(c.number);
        return -1;
    }
    // The set the directory holds: "out.WK3" and its parts with their first ids.
    std::map<std::string, int> set_of(const std::string& stem = "out") {
        std::map<std::string, int> set;
        for (const std::string& name : listing())
            if (name.rfind(stem, 0) == 0 && name.ends_with(".WK3")) set[name] = first_id(name);
        return set;
    }
    // A set of `parts` parts whose first ids start at `first`.
    static std::map<std::string, int> expected(int parts, int first) {
        std::map<std::string, int> set{{"out.WK3", first}};
        for (int k = 2; k <= parts; ++k)
            set["out_" + std::to_string(k) + ".WK3"] = first + (k - 1) * 8191;
        return set;
    }
    std::vector<std::string> hidden() const {
        std::vector<std::string> h;
        for (const std::string& name : listing())
            if (name[0] == '.') h.push_back(name);
        return h;
    }
};

// A directory at the second part's name: refused before any part is
// written, the first part's old file and the parts after untouched.
TEST_F(SplitCommit, ADirectoryAtAPartsNameRefusesTheRunBeforeAnythingMoves) {
    write_file(path("big.csv"), ids_csv(8200));
    write_file(path("out.WK3"), "old 1");
    fs::create_directory(path("out_2.WK3"));
    write_file(path("out_3.WK3"), "old 3");
    ToolResult r = exporter({"--split", "big.csv", "out"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(path("out_2.WK3").string() + ": is a directory; no part is written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(path("out.WK3")), "old 1");
    EXPECT_EQ(read_file(path("out_3.WK3")), "old 3");
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"big.csv", "out.WK3", "out_2.WK3", "out_3.WK3"}));
}

// In a directory where only a file's owner may replace it, another user's
// file at the second part's name: refused before the first part, the user's
// own, is replaced.
TEST_F(SplitCommit, AnotherUsersPartInAStickyDirectoryRefusesTheRunBeforeAnythingMoves) {
    WK3_REQUIRE(::geteuid() == 0 && wk3test::on_path("setpriv"),
                "root and setpriv, to run the tool as another user");
    const uid_t nobody = 65534;
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::create_directory(path("shared"));
    ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
    write_file(path("big.csv"), ids_csv(8200));
    ASSERT_EQ(::chmod(path("big.csv").c_str(), 0644), 0);
    write_file(path("shared/out.WK3"), "mine");
    ASSERT_EQ(::chown(path("shared/out.WK3").c_str(), nobody, nobody), 0);
    write_file(path("shared/out_2.WK3"), "another user's");
    const ToolCopy copy = copy_for_another_user(tool, engine);
    ToolResult r = run("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", copy.tool,
                                   "--engine", copy.engine, "--split", "big.csv", "shared/out"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(path("shared/out_2.WK3").string() + ": is another user's file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(path("shared/out.WK3")), "mine");
    EXPECT_EQ(read_file(path("shared/out_2.WK3")), "another user's");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(path("shared")))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out.WK3", "out_2.WK3"}));
}

TEST_F(SplitCommit, AnEarlierLongerRunsPartsGoInTheSameCommitAndTheSummarySaysSo) {
    write_file(path("big.csv"), ids_csv(8200));
    for (const char* stale : {"out_3.WK3", "out_4.WK3", "out_5.WK3", "out_7.WK3"})
        write_file(path(stale), "earlier run");
    ToolResult r = exporter({"--split", "big.csv", "out"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // out_7 is no part of that run's set: out_6 is missing.
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"big.csv", "out.WK3", "out_2.WK3", "out_7.WK3"}));
    const std::string dir = path("").string();
    EXPECT_EQ(r.out, dir + "out.WK3: 8191 rows\n" + dir + "out_2.WK3: 9 rows\n" + dir +
                         "out_3.WK3: removed, a part of an earlier run\n" + dir +
                         "out_4.WK3: removed, a part of an earlier run\n" + dir +
                         "out_5.WK3: removed, a part of an earlier run\n"
                         "2 files: 8200 rows, 2 columns, 0 date or time columns\n");
}

// A part replaced keeps the old file's mode, owner and group, and a
// symlinked part is written through, with one part as with several.
TEST_F(SplitCommit, ReplacedPartsKeepModeOwnerAndLinks) {
    write_file(path("big.csv"), ids_csv(8200));
    write_file(path("small.csv"), ids_csv(5));
    write_file(path("out.WK3"), "private");
    ASSERT_EQ(::chmod(path("out.WK3").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path("out.WK3").c_str(), 65534, 65534), 0);
    }
    fs::create_directory(path("kept"));
    write_file(path("kept/second.WK3"), "linked");
    ASSERT_EQ(::chmod(path("kept/second.WK3").c_str(), 0640), 0);
    for (const char* input : {"small.csv", "big.csv"}) {
        SCOPED_TRACE(input);
        // Not before the one-part run, which would remove it as a part of an earlier run.
        if (input == std::string("big.csv"))
            fs::create_symlink("kept/second.WK3", path("out_2.WK3"));
        ToolResult r = exporter({"-q", "--split", input, "out"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(first_id("out.WK3"), 0);
        EXPECT_EQ(mode_of(path("out.WK3")), 0600u);
        struct stat st {};
        ASSERT_EQ(::stat(path("out.WK3").c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
    EXPECT_TRUE(fs::is_symlink(path("out_2.WK3")));
    EXPECT_EQ(first_id("kept/second.WK3"), 8191);
    EXPECT_EQ(mode_of(path("kept/second.WK3")), 0640u);
    EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// Two runs on one name at once, again and again: what stands afterwards is
// always one run's whole set, never parts of both. The runs are alike in
// length, so that their commits meet.
TEST_F(SplitCommit, TwoRunsOnOneNameNeverMixTheirParts) {
    write_file(path("from0.csv"), ids_csv(16400));
    write_file(path("from100000.csv"), ids_csv(16400, 100000));
    const std::string a = wk3test::shell_quoted(tool) + " --engine " +
                          wk3test::shell_quoted(engine) + " -q --no-sync --split ";
    for (int attempt = 0; attempt < 30; ++attempt) {
        ToolResult r = run("sh", {"-c", a + "from0.csv out & " + a + "from100000.csv out & wait"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto set = set_of();
        const int first = set.count("out.WK3") ? set.at("out.WK3") : -1;
        ASSERT_EQ(set, expected(3, first)) << "attempt " << attempt;
    }
    EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// A part that cannot be written is named as the user named it, not by the
// hidden name it is written under.
TEST_F(SplitCommit, AFailingPartIsNamedByItsRealName) {
    write_file(path("big.csv"), ids_csv(8200));
    ToolResult r = run("sh", {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", tool, "--engine", engine,
                              "--split", "big.csv", "out"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("part 1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(path("out.WK3").string() + ": " + std::strerror(EFBIG)), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(".wk3"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"big.csv"});
}

// The extension alone is no name: refused, not written as ".WK3.WK3".
TEST_F(SplitCommit, TheExtensionAloneIsNoOutputName) {
    write_file(path("in.csv"), ids_csv(3));
    fs::create_directory(path("sub"));
    const std::vector<std::string> cases[] = {
        {"in.csv", ".WK3"}, {"--split", "in.csv", ".WK3"}, {"in.csv", "-o", "sub/.wk3"}};
    for (const auto& args : cases) {
        ToolResult r = exporter(args);
        EXPECT_EQ(r.exit_code, 2) << args.back();
        EXPECT_NE(r.err.find("has no name before its extension"), std::string::npos) << r.err;
        EXPECT_EQ(listing(), (std::vector<std::string>{"in.csv", "sub"}));
        EXPECT_TRUE(fs::is_empty(path("sub")));
    }
}

// The commit waits for a lock on the directory: while another holds it, the
// run stops before anything moves, and goes on once the lock is let go.
TEST_F(SplitCommit, TheCommitWaitsForTheDirectorysLock) {
    write_file(path("from0.csv"), ids_csv(16400));
    write_file(path("from100000.csv"), ids_csv(16400, 100000));
    ToolResult before = exporter({"-q", "--split", "from0.csv", "out"});
    ASSERT_EQ(before.exit_code, 0) << before.err;
    const int lock = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(lock);
        if (::chdir(dir_.path().c_str()) != 0) ::_exit(126);
        ::execl(tool.c_str(), tool.c_str(), "--engine", engine.c_str(), "-q", "--split",
                "from100000.csv", "out", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the run waits in flock, or ends without having waited, or a
    // minute has gone (a run that neither waits nor ends is killed below).
    const std::string waiting = std::to_string(SYS_flock) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool waited = false;
    int status = 0;
    while (!waited && ::waitpid(pid, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
        std::string text;
        std::getline(call, text);
        waited = text.rfind(waiting, 0) == 0;
        if (!waited) ::sched_yield();
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(set_of(), expected(3, 0));
    ::close(lock);
    if (waited) {
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    } else if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(set_of(), expected(3, 100000));
}

// A terminating signal at each rename of the commit: the old set or the new
// one stands whole, and no hidden file is left.
TEST_F(SplitCommit, ASignalDuringTheCommitLeavesOneWholeSet) {
    WK3_REQUIRE(wk3test::strace_present(), "strace, able to trace here");
    write_file(path("three.csv"), ids_csv(16400, 100000));
    write_file(path("four.csv"), ids_csv(24600));
    ToolResult before = exporter({"-q", "--split", "four.csv", "out"});
    ASSERT_EQ(before.exit_code, 0) << before.err;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> args = {
            "-f",
            "-o",
            "/dev/null",
            "-e",
            "trace=rename,renameat,renameat2",
            "-e",
            "inject=rename,renameat,renameat2:signal=SIGTERM:when=" + std::to_string(n)};
        for (const std::string& a : exporter_args({"-q", "--split", "three.csv", "out"}))
            args.push_back(a);
        ToolResult r = run("env", traced(args, {}));
        const auto set = set_of();
        const int first = set.count("out.WK3") ? set.at("out.WK3") : -1;
        EXPECT_EQ(set, expected(first == 0 ? 4 : 3, first)) << r.exit_code << r.err;
        EXPECT_EQ(hidden(), std::vector<std::string>{});
        ToolResult again = exporter({"-q", "--split", "four.csv", "out"});
        ASSERT_EQ(again.exit_code, 0) << again.err;
    }
}

// A rename failing at each step of the commit: every old part is put back
// and the run fails naming the part, or the new set stands whole.
TEST_F(SplitCommit, ARenameFailingPartWayPutsEveryOldPartBack) {
    WK3_REQUIRE(wk3test::strace_present(), "strace, able to trace here");
    write_file(path("three.csv"), ids_csv(16400, 100000));
    write_file(path("four.csv"), ids_csv(24600));
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        ToolResult before = exporter({"-q", "--split", "four.csv", "out"});
        ASSERT_EQ(before.exit_code, 0) << before.err;
        ToolResult r = run(
            "env", traced({"-f", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                           "inject=rename,renameat,renameat2:error=EIO:when=" + std::to_string(n)},
                          exporter_args({"-q", "--split", "three.csv", "out"})));
        const auto set = set_of();
        const int first = set.count("out.WK3") ? set.at("out.WK3") : -1;
        EXPECT_EQ(set, expected(first == 0 ? 4 : 3, first));
        EXPECT_EQ(r.exit_code, first == 0 ? 1 : 0) << r.err;
        if (first == 0) {
            EXPECT_NE(r.err.find("out" + std::string(n == 1 ? "" : "_" + std::to_string(n)) +
                                 ".WK3: " + std::strerror(EIO) + "; no part is written"),
                      std::string::npos)
                << r.err;
        }
        EXPECT_EQ(hidden(), std::vector<std::string>{});
    }
}

// Killed at a write part-way through the parts, by a signal it catches or by
// one it cannot: no part, named or hidden, is left, the old set stands.
TEST_F(SplitCommit, KilledWhileWritingLeavesNoPart) {
    WK3_REQUIRE(wk3test::strace_present(), "strace, able to trace here");
    write_file(path("three.csv"), ids_csv(16400, 100000));
    write_file(path("out.WK3"), "old");
    for (const char* signal : {"SIGKILL", "SIGTERM", "SIGQUIT", "SIGUSR1", "SIGALRM", "SIGPIPE"})
        for (int n : {3, 7}) {
            SCOPED_TRACE(std::string(signal) + " at write " + std::to_string(n));
            std::vector<std::string> args = {
                "-f",
                "-o",
                "/dev/null",
                "-e",
                "trace=write",
                "-e",
                "inject=write:signal=" + std::string(signal) + ":when=" + std::to_string(n)};
            for (const std::string& a : exporter_args({"-q", "--split", "three.csv", "out"}))
                args.push_back(a);
            ToolResult r = run("env", traced(args, {}));
            EXPECT_GT(r.exit_code, 128) << r.err;
            EXPECT_EQ(listing(), (std::vector<std::string>{"out.WK3", "three.csv"}));
            EXPECT_EQ(read_file(path("out.WK3")), "old");
        }
}

// The parts reach the disk, and so does the directory after the renames.
TEST_F(SplitCommit, TheDirectoryIsSyncedAfterTheRenames) {
    WK3_REQUIRE(wk3test::strace_present(), "strace, able to trace here");
    write_file(path("big.csv"), ids_csv(8200));
    write_file(path("out_2.WK3"), "old");
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync);
        std::vector<std::string> args = {"-f",     "-y", "-o",
                                         ".trace", "-e", "trace=fsync,rename,renameat,renameat2"};
        for (const std::string& a : exporter_args(
                 sync ? std::vector<std::string>{"-q", "--split", "big.csv", "out"}
                      : std::vector<std::string>{"-q", "--split", "--no-sync", "big.csv", "out"}))
            args.push_back(a);
        ToolResult r = run("env", traced(args, {}));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string trace = read_file(path(".trace"));
        fs::remove(path(".trace"));
        const std::size_t last_rename = trace.rfind("out_2.WK3\"");
        ASSERT_NE(last_rename, std::string::npos) << trace;
        const std::size_t directory_sync =
            trace.find("fsync(", last_rename) == std::string::npos
                ? std::string::npos
                : trace.find("<" + dir_.path().string() + ">)", trace.find("fsync(", last_rename));
        EXPECT_EQ(directory_sync != std::string::npos, sync) << trace;
    }
}

}  // namespace
}  // namespace wk3export_test
