// The temporary file behind an output and the replacement of the target:
// nothing planted in the directory is followed or overwritten, the temporary
// is its owner's alone until complete, the replaced target keeps its mode,
// owner and group, a symlinked target is written through, a name that fits
// the directory works, and a terminating signal leaves no file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "file_steps.h"
#include "host/directory_lock.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"
#include "host_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/prerequisite.h"

namespace {

namespace fs = std::filesystem;
using namespace hosttest;
using wk3test::in_child;
using wk3test::read_file;
using wk3test::write_file;

// Writes outputs through the OUT fileref with open_output, write and write_whole_file, then looks
// at the scratch directory as an outsider would: contents, modes, links and leftover names. Tests
// that end the process or lower its limits run in a child, which reports the step that failed by
// its exit code, while the parent checks how the child ended and what it left. Whether the
// temporary has a name in the directory depends on the host's setting and on the file system, so
// tests that need to see it ask for a named one first.
const std::string worksheet = std::string("\0\0\x1a\0", 4) + std::string(26, 'b') + "\1\0\0\0";

// Uses lstat, so a link would be judged by itself and not by its target. The mask drops the file
// type bits and keeps the permissions, which lets callers compare with plain values such as 0640.
// If the call fails, the test is marked as failed and 0 comes back.
mode_t mode_of(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class OutputFiles : public HostTest {
protected:
    // The base class has already made the host and the scratch directory, so the path can be
    // assigned here. The file itself does not exist yet; a test that replaces a target creates it
    // first.
    OutputFiles() { host_.assign_fileref("OUT", path("out.WK3")); }
    std::int32_t write_out(const std::string& bytes = worksheet) {
        return write_whole_file(field8("OUT"), bytes);
    }
};

TEST(TemporaryName, IsShortHiddenAndUnpredictable) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string name = standin::temporary_name();
        EXPECT_EQ(name.size(), standin::temporary_name_length);
        EXPECT_EQ(name[0], '.');
        EXPECT_EQ(name.find_first_not_of(".wk3abcdefghijklmnopqrstuvwxyz0123456789"),
                  std::string::npos);
        // The set folds duplicates, so the final count of 200 fails if even one name was drawn
        // twice.
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 200u);
}

// Drawn from the whole alphabet: a pick that skewed or narrowed it would make
// names easier to foresee.
TEST(TemporaryName, DrawsEveryLetterOfItsAlphabet) {
    std::set<char> drawn;
    for (int i = 0; i < 200; ++i)
        for (const char c : standin::temporary_name().substr(4)) drawn.insert(c);
    EXPECT_EQ(std::string(drawn.begin(), drawn.end()), "0123456789abcdefghijklmnopqrstuvwxyz");
}

// Where the old tool put its temporary: a name anyone could foresee.
TEST_F(OutputFiles, LinksPlantedAtForeseeableNamesAreNotFollowed) {
    write_file(path("victim"), "precious");
    // The links carry this process's own id, because the write below runs in the same process and
    // would meet them if it used such names.
    for (int n = 0; n < 4; ++n)
        fs::create_symlink(path("victim"), path(".out.WK3.tmp" + std::to_string(::getpid()) + "_" +
                                                std::to_string(n)));
    ASSERT_EQ(write_out(), 0);
    EXPECT_EQ(read_file(path("victim")), "precious");
    EXPECT_FALSE(fs::is_symlink(path("out.WK3")));
    EXPECT_EQ(read_file(path("out.WK3")), worksheet);
}

TEST_F(OutputFiles, NamedTemporaryIsItsOwnersAloneUntilComplete) {
    host_.use_named_temporary(true);
    // With a mask of 0 nothing is taken from the mode asked for, so the 0600 found below must come
    // from the host and not from the caller's environment.
    const mode_t old_mask = ::umask(0);
    void* h = nullptr;
    ASSERT_EQ(open_output(field8("OUT"), &h), 0);
    ::umask(old_mask);
    // The one entry is the temporary: the target's name does not appear while the output is still
    // open.
    ASSERT_EQ(entries().size(), 1u);
    const std::string temporary = entries()[0];
    EXPECT_EQ(temporary.size(), standin::temporary_name_length);
    EXPECT_EQ(mode_of(path(temporary)), 0600u);
    host_.discard_open_files();
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFiles, NewTargetGetsTheModeCreationGives) {
    // Ordinary creation asks for 0666, and the mask 027 takes away group write and all access for
    // others: 0666 without 027 is 0640. The mask belongs to the whole process, so it is put back
    // before a check can leave the test.
    const mode_t old_mask = ::umask(027);
    const std::int32_t status = write_out();
    ::umask(old_mask);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(mode_of(path("out.WK3")), 0640u);
}

class ReplacedMode : public OutputFiles, public ::testing::WithParamInterface<mode_t> {};

TEST_P(ReplacedMode, IsKept) {
    write_file(path("out.WK3"), "old");
    // An explicit chmod is not subject to the mask, so the old file has exactly the mode under
    // test.
    ASSERT_EQ(::chmod(path("out.WK3").c_str(), GetParam()), 0);
    ASSERT_EQ(write_out(), 0);
    EXPECT_EQ(read_file(path("out.WK3")), worksheet);
    EXPECT_EQ(mode_of(path("out.WK3")), GetParam());
}

// 0444 shows that a read-only target is replaced as well, 0755 that execute bits survive although
// plain creation would not give them, and 0666 that a common mask such as 022 does not narrow a
// mode that is being kept.
INSTANTIATE_TEST_SUITE_P(Modes, ReplacedMode, ::testing::Values(0600, 0640, 0444, 0755, 0666));

TEST_F(OutputFiles, ReplacedTargetKeepsItsOwnerAndGroupWherePermitted) {
    WK3_REQUIRE(::geteuid() == 0, "root's rights, to give a file away");
    write_file(path("out.WK3"), "old");
    ASSERT_EQ(::chown(path("out.WK3").c_str(), 4321, 8765), 0);
    ASSERT_EQ(write_out(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("out.WK3").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

// The scratch directory's path is known only at run time, so the link text "absolute" is a marker
// that the test swaps for the full path of the file.
struct LinkCase {
    const char* name;
    std::string link_text;  // relative to the scratch directory unless absolute
    std::string file;       // the file the link names, in the scratch directory
};

class SymlinkedTarget : public OutputFiles, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymlinkedTarget, IsWrittenThroughAndStaysALink) {
    const LinkCase& c = GetParam();
    // For a file directly in the scratch directory the parent already exists and this does
    // nothing; for "sub/real.WK3" it makes sub.
    fs::create_directories(fs::path(path(c.file)).parent_path());
    write_file(path(c.file), "old");
    ::chmod(path(c.file).c_str(), 0640);
    const std::string text = c.link_text == "absolute" ? path(c.file) : c.link_text;
    fs::create_symlink(text, path("out.WK3"));
    ASSERT_EQ(write_out(), 0);
    EXPECT_TRUE(fs::is_symlink(path("out.WK3")));
    // The link's text must be unchanged too: a relative link stays relative, so the directory can
    // still be moved as a whole.
    EXPECT_EQ(fs::read_symlink(path("out.WK3")).string(), text);
    EXPECT_EQ(read_file(path(c.file)), worksheet);
    EXPECT_EQ(mode_of(path(c.file)), 0640u);
    // Nothing is left beside the link or beside the file.
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

INSTANTIATE_TEST_SUITE_P(Links, SymlinkedTarget,
                         ::testing::Values(LinkCase{"Relative", "real.WK3", "real.WK3"},
                                           LinkCase{"IntoADirectory", "sub/real.WK3",
                                                    "sub/real.WK3"},
                                           LinkCase{"Absolute", "absolute", "sub/abs.WK3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputFiles, ChainOfLinksEndsAtTheFileWritten) {
    write_file(path("real.WK3"), "old");
    // Both links are relative, and the write has to follow out.WK3 to middle to real.WK3. Stopping
    // after one step would replace middle with a file, which the last check catches.
    fs::create_symlink("real.WK3", path("middle"));
    fs::create_symlink("middle", path("out.WK3"));
    ASSERT_EQ(write_out(), 0);
    EXPECT_EQ(read_file(path("real.WK3")), worksheet);
    EXPECT_TRUE(fs::is_symlink(path("middle")));
}

TEST_F(OutputFiles, LinkLoopIsRefusedWithTheSystemsReason) {
    // The link names itself, so resolving it never ends and the system gives ELOOP, whose text the
    // host's message must carry.
    fs::create_symlink("out.WK3", path("out.WK3"));
    void* h = nullptr;
    EXPECT_EQ(open_output(field8("OUT"), &h), standin::status_open_failed);
    EXPECT_NE(host_.message(standin::status_open_failed).find(std::strerror(ELOOP)),
              std::string::npos);
}

// The temporary's name is short and fixed, so every name the directory can
// hold can be a target.
TEST_F(OutputFiles, LongestNameTheDirectoryHoldsWorks) {
    for (std::size_t length : {200u, 244u, 250u, 255u}) {
        // Four bytes go to the extension: for 255, 251 letters and ".WK3". That is the usual limit
        // for one name, so a temporary made by adding a suffix to the target's name would not fit.
        const std::string name = std::string(length - 4, 'n') + ".WK3";
        host_.assign_fileref("LONG", path(name));
        EXPECT_EQ(write_whole_file(field8("LONG"), worksheet), 0) << length;
        EXPECT_EQ(read_file(path(name)), worksheet) << length;
    }
}

class EndingSignal : public OutputFiles, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, RemovesTheTemporaryAndEndsTheProcessByTheSameSignal) {
    const int signal_number = GetParam();
    // Without a name there would be no directory entry for the handler to remove, and the test
    // would prove nothing.
    host_.use_named_temporary(true);
    const int status = in_child([&] {
        // The handlers must be in place before the output is opened. Exit code 3 means the output
        // could not be started, 4 that no temporary was seen, and 5 that the process outlived the
        // signal.
        standin::clean_up_on_termination_signals();
        void* h = nullptr;
        if (open_output(field8("OUT"), &h) != 0 || write(h, worksheet) != 0) ::_exit(3);
        if (entries().size() != 1) ::_exit(4);  // the temporary is there
        ::kill(::getpid(), signal_number);
        ::_exit(5);
    });
    // A handler that cleaned up and then called exit would fail here: the parent must see a death
    // by the signal itself.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(OutputFiles, SignalIgnoredFromTheStartStaysIgnored) {
    host_.use_named_temporary(true);
    const int status = in_child([&] {
        ::signal(SIGHUP, SIG_IGN);
        // Comes after SIGHUP is set to ignored, since the installer has to find that setting and
        // leave it. The signal sent below then does nothing, and the child goes on to exit code 0.
        standin::clean_up_on_termination_signals();
        void* h = nullptr;
        if (open_output(field8("OUT"), &h) != 0) ::_exit(3);
        ::kill(::getpid(), SIGHUP);
        // _exit runs no destructors, so the open output has to be dropped by hand.
        host_.discard_open_files();
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFiles, KilledOutrightLeavesNoFileAtAll) {
    void* probe = nullptr;
    ASSERT_EQ(open_output(field8("OUT"), &probe), 0);
    // An open output with no entry in the directory means the file system supports files without a
    // name. SIGKILL cannot be caught, so only such a file disappears with its process.
    const bool unnamed = entries().empty();
    host_.discard_open_files();
    if (!unnamed) GTEST_SKIP() << "this file system gives every file a name";
    const int status = in_child([&] {
        void* h = nullptr;
        if (open_output(field8("OUT"), &h) != 0 || write(h, worksheet) != 0) ::_exit(3);
        ::kill(::getpid(), SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(entries().empty());
}

// What a killed run can leave (a temporary under its name, its owner gone)
// goes with the next output made in the directory; what a live owner holds,
// or anything else of a like name, stays.
TEST_F(OutputFiles, AKilledRunsTemporaryGoesWithTheNextOutputThere) {
    write_file(path("other"), "x");
    enum class Kind { unlocked, locked, hard_linked, symlink, directory };
    const struct {
        const char* name;
        Kind kind;
        bool removed;
    } cases[] = {
        {".wk3abcdefghijkl", Kind::unlocked, true},
        {".wk3k0k0k0k0k0k0", Kind::unlocked, true},
        {".wk3livelivelive", Kind::locked, false},
        {".wk3hardhardhard", Kind::hard_linked, false},
        {".wk3linklinklink", Kind::symlink, false},
        {".wk3dirdirdirdir", Kind::directory, false},
        {".wk3_abcdefghijk", Kind::unlocked, false},  // an old file set aside, a parked part
        {".wk3ABCDEFGHIJKL", Kind::unlocked, false},
        {".wk3abcdefghijk", Kind::unlocked, false},
        {".wk3abcdefghijklm", Kind::unlocked, false},
        {"x.wk3abcdefghijk", Kind::unlocked, false},
    };
    std::vector<int> held;
    for (const auto& c : cases) {
        const std::string at = path(c.name);
        switch (c.kind) {
            case Kind::unlocked: write_file(at, "left"); break;
            case Kind::locked:
                write_file(at, "live");
                held.push_back(::open(at.c_str(), O_RDONLY));
                ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
                break;
            case Kind::hard_linked: ASSERT_EQ(::link(path("other").c_str(), at.c_str()), 0); break;
            case Kind::symlink: fs::create_symlink(path("other"), at); break;
            case Kind::directory: fs::create_directory(at); break;
        }
    }
    {
        // Not while another holds the directory's lock: it may be putting files in place.
        standin::DirectoryLock busy(dir_.path());
        ASSERT_EQ(write_out(), 0);
        EXPECT_TRUE(fs::exists(path(".wk3abcdefghijkl")));
    }
    ASSERT_EQ(write_out(), 0);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(path(c.name))), !c.removed) << c.name;
    EXPECT_EQ(read_file(path("other")), "x");
    for (int fd : held) ::close(fd);
}

// Beyond the file size limit a write fails (the signal that would end the
// process is ignored), and the ordinary failure path runs.
TEST_F(OutputFiles, WriteBeyondTheFileSizeLimitFailsWithTheReason) {
    host_.record_write_bytes(false);
    const int status = in_child([&] {
        standin::clean_up_on_termination_signals();
        // The limit is 16384 bytes and the output 100000, so writing fails with EFBIG partway. It
        // is set in the child because a lowered hard limit cannot be raised again without
        // privilege.
        const rlimit limit{16384, 16384};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const std::int32_t s = write_out(std::string(100000, 'x'));
        if (s != standin::status_write_failed) ::_exit(4);
        const std::string m = host_.message(s);
        if (m.find(std::strerror(EFBIG)) == std::string::npos) ::_exit(5);
        // Checked inside the child as well, so the failure path itself has removed the temporary,
        // not the end of the process.
        if (!entries().empty()) ::_exit(6);
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFiles, WithoutSyncTheOutputIsTheSame) {
    host_.sync_output(false);
    write_file(path("out.WK3"), "old");
    ::chmod(path("out.WK3").c_str(), 0600);
    ASSERT_EQ(write_out(), 0);
    EXPECT_EQ(read_file(path("out.WK3")), worksheet);
    EXPECT_EQ(mode_of(path("out.WK3")), 0600u);
}

}  // namespace
