/*
 * Checks that output written under provisional names either reaches its targets as a whole or
 * disappears. Each test stages names, writes the files itself and then ends in one of three ways:
 * a commit, the destructor without a commit, or a terminating signal. Where an earlier file stands
 * at the target, its contents show whether it was replaced. The signal case runs in a forked
 * child, because the signal ends the process that staged the files.
 */
#include "tools/wk3export/output/staged_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "host/signal_cleanup.h"

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace wk3export {
namespace {

namespace fs = std::filesystem;
using wk3test::read_file;
using wk3test::write_file;

TEST(StagedFiles, CommitPutsEveryFileInPlace) {
    wk3test::ScratchDir dir{"staged"};
    // One target exists and the other does not, so the commit has to replace a file as well as
    // create one.
    write_file(dir / "a.WK3", "old");
    StagedFiles staged;
    std::string a = staged.stage(dir / "a.WK3");
    std::string b = staged.stage(dir / "b.WK3");
    EXPECT_NE(a, b);
    // The staged file sits beside its target because a rename works only within one file system.
    EXPECT_EQ(fs::path(a).parent_path(), dir.path());
    EXPECT_EQ(fs::path(a).extension(), ".WK3");
    write_file(a, "new a");
    write_file(b, "new b");
    staged.commit();
    EXPECT_EQ(read_file(dir / "a.WK3"), "new a");
    EXPECT_EQ(read_file(dir / "b.WK3"), "new b");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

TEST(StagedFiles, WithoutCommitNothingIsLeftAndNothingReplaced) {
    wk3test::ScratchDir dir{"staged"};
    write_file(dir / "a.WK3", "old");
    // Declared outside the block so that the names can still be checked once the destructor has
    // run.
    std::string a, t;
    {
        StagedFiles staged;
        a = staged.stage(dir / "a.WK3");
        t = staged.stage_temporary();
        write_file(a, "new a");
        write_file(t, "temporary");
        // Staged but not written: the cleanup must cope with a name that has no file behind it.
        staged.stage(dir / "never_written.WK3");
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(t));
    EXPECT_EQ(read_file(dir / "a.WK3"), "old");
    EXPECT_FALSE(fs::exists(dir / "never_written.WK3"));
}

// The system's temporary directory is everyone's: a staged name there must be
// in a directory of its owner's alone, and no staged name can be foreseen
// (the engine writes through a symlink planted at its output's name).
TEST(StagedFiles, NamesCannotBeForeseenAndTemporariesArePrivate) {
    wk3test::ScratchDir dir{"staged"};
    std::string t1, t2;
    fs::path private_directory;
    {
        StagedFiles staged;
        t1 = staged.stage_temporary();
        t2 = staged.stage_temporary();
        const std::string a = staged.stage(dir / "a.WK3");
        // The same target a second time: the two names must differ even so, or one file would
        // overwrite the other.
        const std::string b = staged.stage(dir / "a.WK3");
        private_directory = fs::path(t1).parent_path();
        EXPECT_NE(private_directory, fs::temp_directory_path());
        EXPECT_EQ(fs::path(t2).parent_path(), private_directory);
        // The mask drops bits such as set-group-ID, which a directory can inherit, and leaves the
        // plain permissions to compare with 0700.
        EXPECT_EQ(fs::status(private_directory).permissions() & fs::perms::all,
                  fs::perms::owner_all);
        // A process number is easy to learn or guess, so it must not be part of a name.
        for (const std::string& name : {t1, t2, a, b})
            EXPECT_EQ(fs::path(name).filename().string().find(std::to_string(::getpid())),
                      std::string::npos)
                << name;
        EXPECT_NE(fs::path(a).filename(), fs::path(b).filename());
    }
    EXPECT_FALSE(fs::exists(private_directory));
}

// A terminating signal between the parts, or before the file bound for
// standard output is sent, leaves neither a hidden part nor the private
// directory behind.
TEST(StagedFiles, TerminatingSignalRemovesEveryStagedFile) {
    wk3test::ScratchDir dir{"staged"};
    write_file(dir / "a.WK3", "old");
    // The temporary's name is chosen in the child, so the parent can learn it only through this
    // pipe.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGTERM, SIG_DFL);
        // The handlers go in before anything is staged. No destructor runs when a signal ends the
        // process, so the removal depends on them alone.
        standin::clean_up_on_termination_signals();
        StagedFiles staged;
        write_file(staged.stage(dir / "a.WK3"), "complete part");
        write_file(staged.stage(dir / "a_2.WK3"), "complete part");
        const std::string t = staged.stage_temporary();
        write_file(t, "complete file");
        const std::string name = t + "\n";
        if (::write(pipe_ends[1], name.data(), name.size()) < 0) ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);  // not reached: the handler ends the process by the signal
    }
    ::close(pipe_ends[1]);
    // The parent has closed its write end, so a child that dies early brings end of file rather
    // than an endless wait. The name then stays empty and is caught below.
    std::string temporary;
    char c = 0;
    while (::read(pipe_ends[0], &c, 1) == 1 && c != '\n') temporary += c;
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    ASSERT_FALSE(temporary.empty());
    EXPECT_FALSE(fs::exists(fs::path(temporary).parent_path())) << temporary;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // The iteration lists names that begin with a dot too, so a hidden part left behind would show
    // up here.
    EXPECT_EQ(left, std::vector<std::string>{"a.WK3"});
    EXPECT_EQ(read_file(dir / "a.WK3"), "old");
}

}  // namespace
}  // namespace wk3export
