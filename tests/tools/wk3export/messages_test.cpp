// What the built tool says when a file cannot be opened, read or written: the
// system's reason, and the meaning of every status it prints.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

class Messages : public ScratchTest {};

// Root may read and write anything, so the refusals are those another user meets.
TEST_F(Messages, FilesAnotherUserMayNotUseAreRefusedWithTheSystemsReason) {
    WK3_REQUIRE(::geteuid() == 0 && wk3test::on_path("setpriv"),
                "root and setpriv, to run the tool as another user");
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const ToolCopy copy = copy_for_another_user(tool, engine);
    write_file(path("open.csv"), "a\n1\n");
    write_file(path("secret.csv"), "a\n1\n");
    ASSERT_EQ(::chmod(path("open.csv").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(path("secret.csv").c_str(), 0600), 0);
    fs::create_directory(path("locked"));
    ASSERT_EQ(::chmod(path("locked").c_str(), 0755), 0);
    const struct {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"secret.csv", "/tmp/never"}, 2, "wk3export: cannot read secret.csv: Permission denied\n"},
        {{"--dataset", "secret.csv"}, 2, "wk3export: cannot read secret.csv: Permission denied\n"},
        {{"open.csv", "locked/out"},
         1,
         "wk3export: the file \"" + path("locked/out.WK3").string() +
             "\" cannot be written: Permission denied (status 0x8002a868)\n"},
        {{"-O", "locked", "open.csv", "secret.csv"},
         2,
         "wk3export: open.csv: the file \"" + path("locked/open.WK3").string() +
             "\" cannot be written: Permission denied (status 0x8002a868)\n"
             "wk3export: secret.csv: cannot read secret.csv: Permission denied\n"
             "wk3export: 0 files converted, 2 failed\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--reuid=65534",
                                         "--regid=65534",
                                         "--clear-groups",
                                         copy.tool,
                                         "--engine",
                                         copy.engine,
                                         "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolResult r = run("setpriv", args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(fs::is_empty(path("locked")));
}

// A file system too small for the worksheet, mounted where only this run sees it.
TEST_F(Messages, AFullFileSystemIsNamedAndLeavesNothingBehind) {
    WK3_REQUIRE(::geteuid() == 0 && wk3test::on_path("unshare"),
                "root and unshare, for a small file system of its own");
    std::string csv = "n,label\n";
    for (int i = 0; i < 2000; ++i)
        csv += std::to_string(i) + ",some text " + std::to_string(i) + "\n";
    write_file(path("big.csv"), csv);
    fs::create_directory(path("small"));
    const std::string script = "mount -t tmpfs -o size=16k tmpfs small || exit 99; " +
                               shell_quoted(tool) + " --engine " + shell_quoted(engine) +
                               " -q big.csv small/big; echo \"exit $?\"; ls -A small";
    const bool isolated = run("unshare", {"-m", "true"}).exit_code == 0;
    WK3_REQUIRE_MACHINE(isolated, "a mount namespace of its own (unshare -m)");
    ToolResult r = run("unshare", {"-m", "sh", "-c", script});
    WK3_REQUIRE_MACHINE(r.exit_code != 99, "a tmpfs mounted in its own namespace: " << r.err);
    EXPECT_EQ(r.out, "exit 1\n");  // and nothing listed in the file system
    EXPECT_EQ(r.err, "wk3export: writing to the output file failed (" +
                         path("small/big.WK3").string() +
                         ": No space left on device) (status 0x8000c005)\n");
}

TEST_F(Messages, AStatusTheHostReturnsIsPrintedWithItsMeaning) {
    write_file(path("a.csv"), "a\n1\n");
    // The value after = is empty, not missing, so the option itself is accepted and the refusal
    // comes later, with exit 1 and a status.
    ToolResult r = run(tool, {"--engine", engine, "-q", "--fileref", "OUT=", "a.csv", "OUT"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "wk3export: the host refuses the fileref OUT=: the path to assign is empty (status "
              "0x8000c003)\n");
}

}  // namespace
}  // namespace wk3export_test
