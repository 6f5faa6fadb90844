// Finished files held by the host and put in their places together: all of
// them or none, the old files back after a failure part-way, names beyond
// the set removed in the same step, attributes and symlinks kept as a single
// output keeps them, and nothing left by a signal or a kill.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "file_steps.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"
#include "host_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace hosttest;
using wk3test::in_child;
using wk3test::read_file;
using wk3test::write_file;

class HeldFiles : public HostTest {
protected:
    HeldFiles() { host_.hold_finished_files(true); }
    // The file `name` written whole through a fileref of its own.
    std::int32_t write_out(const std::string& name, const std::string& bytes) {
        const std::string ref = "F" + std::to_string(++refs_);
        host_.assign_fileref(ref, path(name));
        return write_whole_file(field8(ref), bytes);
    }
    std::vector<std::string> sorted_entries() const {
        std::vector<std::string> e = entries();
        std::sort(e.begin(), e.end());
        return e;
    }
    int refs_ = 0;
};

TEST_F(HeldFiles, NothingMovesUntilTheCommitThenEveryFileAndTheRemovedNamesGo) {
    write_file(path("a.WK3"), "old a");
    write_file(path("c.WK3"), "stale c");
    ASSERT_EQ(write_out("a.WK3", "new a"), 0);
    ASSERT_EQ(write_out("b.WK3", "new b"), 0);
    EXPECT_EQ(host_.held_count(), 2u);
    EXPECT_EQ(sorted_entries(), (std::vector<std::string>{"a.WK3", "c.WK3"}));
    EXPECT_EQ(read_file(path("a.WK3")), "old a");
    std::string error;
    bool in_place = false;
    ASSERT_TRUE(host_.commit_held({path("c.WK3")}, error, in_place)) << error;
    EXPECT_EQ(sorted_entries(), (std::vector<std::string>{"a.WK3", "b.WK3"}));
    EXPECT_EQ(read_file(path("a.WK3")), "new a");
    EXPECT_EQ(read_file(path("b.WK3")), "new b");
    EXPECT_EQ(host_.held_count(), 0u);
}

TEST_F(HeldFiles, DiscardedNothingIsLeftAndNothingReplaced) {
    write_file(path("a.WK3"), "old a");
    ASSERT_EQ(write_out("a.WK3", "new a"), 0);
    host_.discard_held();
    ASSERT_EQ(write_out("b.WK3", "new b"), 0);
    host_.discard_held();
    EXPECT_EQ(sorted_entries(), std::vector<std::string>{"a.WK3"});
    EXPECT_EQ(read_file(path("a.WK3")), "old a");
}

// The second name turns into a directory after its file was opened: the
// first file, already renamed, gets its old contents back, and the name to be
// removed stays.
TEST_F(HeldFiles, AFailurePartWayPutsEveryOldFileBack) {
    for (bool old_b : {true, false}) {
        SCOPED_TRACE(old_b);
        fs::remove_all(path("b.WK3"));
        write_file(path("a.WK3"), "old a");
        write_file(path("c.WK3"), "stale c");
        if (old_b) write_file(path("b.WK3"), "old b");
        ASSERT_EQ(write_out("a.WK3", "new a"), 0);
        ASSERT_EQ(write_out("b.WK3", "new b"), 0);
        fs::remove(path("b.WK3"));
        fs::create_directory(path("b.WK3"));
        write_file(path("b.WK3/inside"), "x");
        std::string error;
        bool in_place = false;
        EXPECT_FALSE(host_.commit_held({path("c.WK3")}, error, in_place));
        EXPECT_FALSE(in_place);
        EXPECT_NE(error.find(path("b.WK3")), std::string::npos) << error;
        EXPECT_EQ(sorted_entries(), (std::vector<std::string>{"a.WK3", "b.WK3", "c.WK3"}));
        EXPECT_EQ(read_file(path("a.WK3")), "old a");
        EXPECT_EQ(read_file(path("c.WK3")), "stale c");
        EXPECT_TRUE(fs::is_directory(path("b.WK3")));
    }
}

// A failure at each step of the commit in turn, as a failing system call
// there would give: every old file and name stands as it was, nothing set
// aside is left behind; a failure once all is in place (syncing the
// directory) leaves the whole new set.
TEST_F(HeldFiles, AFailureAtAnyStepLeavesAllTheOldFilesOrAllTheNew) {
    struct Case {
        bool old_b;    // b.WK3 is replaced, else new
        bool stale_c;  // c.WK3, to be removed, is there
        bool sync;
    };
    const Case cases[] = {
        {true, true, false}, {false, true, true}, {true, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        int failures = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(::testing::Message() << "old b " << c.old_b << ", stale c " << c.stale_c
                                              << ", sync " << c.sync << ", step " << step);
            for (const std::string& e : entries()) fs::remove_all(path(e));
            std::vector<std::string> old_entries = {"a.WK3"};
            write_file(path("a.WK3"), "old a");
            if (c.old_b) {
                write_file(path("b.WK3"), "old b");
                old_entries.push_back("b.WK3");
            }
            if (c.stale_c) {
                write_file(path("c.WK3"), "stale c");
                old_entries.push_back("c.WK3");
            }
            host_.sync_output(c.sync);
            ASSERT_EQ(write_out("a.WK3", "new a"), 0);
            ASSERT_EQ(write_out("b.WK3", "new b"), 0);
            standin::commit_failing_step = step;
            std::string error;
            bool in_place = false;
            const bool done = host_.commit_held({path("c.WK3")}, error, in_place);
            standin::commit_failing_step = 0;
            if (done || in_place) {
                EXPECT_EQ(sorted_entries(), (std::vector<std::string>{"a.WK3", "b.WK3"}));
                EXPECT_EQ(read_file(path("a.WK3")), "new a");
                EXPECT_EQ(read_file(path("b.WK3")), "new b");
                if (done) break;
                EXPECT_NE(error.find("in place"), std::string::npos) << error;
                continue;
            }
            ++failures;
            EXPECT_NE(error.find("step " + std::to_string(step)), std::string::npos) << error;
            EXPECT_EQ(sorted_entries(), old_entries);
            EXPECT_EQ(read_file(path("a.WK3")), "old a");
            if (c.old_b) {
                EXPECT_EQ(read_file(path("b.WK3")), "old b");
            }
            if (c.stale_c) {
                EXPECT_EQ(read_file(path("c.WK3")), "stale c");
            }
        }
        // Each file made ready, the removed name's directory, three set aside, three changed.
        EXPECT_EQ(failures, 9) << c.old_b << c.stale_c << c.sync;
    }
}

TEST_F(HeldFiles, ReplacedFilesKeepTheirModeAndSymlinksAreWrittenThrough) {
    write_file(path("a.WK3"), "old a");
    ASSERT_EQ(::chmod(path("a.WK3").c_str(), 0600), 0);
    fs::create_directory(path("real"));
    write_file(path("real/b.WK3"), "old b");
    ASSERT_EQ(::chmod(path("real/b.WK3").c_str(), 0640), 0);
    fs::create_symlink("real/b.WK3", path("b.WK3"));
    ASSERT_EQ(write_out("a.WK3", "new a"), 0);
    ASSERT_EQ(write_out("b.WK3", "new b"), 0);
    std::string error;
    bool in_place = false;
    ASSERT_TRUE(host_.commit_held({}, error, in_place)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path("a.WK3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(path("b.WK3")));
    EXPECT_EQ(read_file(path("real/b.WK3")), "new b");
    ASSERT_EQ(::stat(path("real/b.WK3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(fs::directory_iterator(path("real"))->path().filename(), "b.WK3");
}

// SIGTERM after the first rename of the commit waits for its end: the whole
// new set stands, the old name to be removed is gone, nothing hidden is left.
TEST_F(HeldFiles, ASignalDuringTheCommitWaitsForItsEnd) {
    write_file(path("a.WK3"), "old a");
    write_file(path("b.WK3"), "old b");
    write_file(path("c.WK3"), "stale c");
    const int status = in_child([&] {
        ::signal(SIGTERM, SIG_DFL);
        standin::clean_up_on_termination_signals();
        if (write_out("a.WK3", "new a") != 0 || write_out("b.WK3", "new b") != 0) ::_exit(3);
        standin::commit_step_hook = [] { ::kill(::getpid(), SIGTERM); };
        std::string error;
        bool in_place = false;
        (void)host_.commit_held({path("c.WK3")}, error, in_place);
        ::_exit(4);  // not reached: the held signal ends the process after the commit
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(sorted_entries(), (std::vector<std::string>{"a.WK3", "b.WK3"}));
    EXPECT_EQ(read_file(path("a.WK3")), "new a");
    EXPECT_EQ(read_file(path("b.WK3")), "new b");
}

// Held files have no name where the system allows it, so even a process
// killed outright leaves nothing.
TEST_F(HeldFiles, KilledOutrightBeforeTheCommitLeavesNothing) {
    void* probe = nullptr;
    host_.assign_fileref("P", path("probe.WK3"));
    ASSERT_EQ(open_output(field8("P"), &probe), 0);
    const bool unnamed = entries().empty();
    host_.discard_open_files();
    if (!unnamed) GTEST_SKIP() << "this file system gives every file a name";
    write_file(path("a.WK3"), "old a");
    const int status = in_child([&] {
        if (write_out("a.WK3", "new a") != 0 || write_out("b.WK3", "new b") != 0) ::_exit(3);
        ::kill(::getpid(), SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(sorted_entries(), std::vector<std::string>{"a.WK3"});
}

// More files than are kept open: the later ones get hidden names, and a
// terminating signal still removes them.
TEST_F(HeldFiles, ManyFilesAreHeldAndCommittedOrRemovedBySignal) {
    host_.record_calls(false);
    const int many = 230;
    for (int i = 0; i < many; ++i)
        ASSERT_EQ(write_out("p" + std::to_string(i) + ".WK3", std::to_string(i)), 0);
    EXPECT_FALSE(entries().empty());  // parked under hidden names
    std::string error;
    bool in_place = false;
    ASSERT_TRUE(host_.commit_held({}, error, in_place)) << error;
    EXPECT_EQ(entries().size(), static_cast<std::size_t>(many));
    EXPECT_EQ(read_file(path("p229.WK3")), "229");
    for (int i = 0; i < many; ++i) fs::remove(path("p" + std::to_string(i) + ".WK3"));
    const int status = in_child([&] {
        standin::clean_up_on_termination_signals();
        for (int i = 0; i < many; ++i)
            if (write_out("p" + std::to_string(i) + ".WK3", "x") != 0) ::_exit(3);
        ::kill(::getpid(), SIGTERM);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_TRUE(entries().empty());
}

}  // namespace
