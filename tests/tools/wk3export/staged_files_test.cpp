/*
 * Drives the staging class against real files in a scratch directory. A test asks for a staged
 * name, writes to that name itself, then either commits or lets the object go out of scope, and
 * checks what the directory holds. Where cleanup by the destructor is under test, the object lives
 * in an inner block and the names it gave are kept outside, to be looked up once it is gone.
 */
#include "tools/wk3export/staged_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace wk3export {
namespace {

namespace fs = std::filesystem;
using wk3test::read_file;
using wk3test::write_file;

TEST(StagedFiles, CommitPutsEveryFileInPlace) {
    wk3test::ScratchDir dir{"staged"};
    write_file(dir / "a.WK3", "old");
    StagedFiles staged;
    std::string a = staged.stage(dir / "a.WK3");
    std::string b = staged.stage(dir / "b.WK3");
    EXPECT_NE(a, b);
    // A rename works only within one filesystem, so the staged file has to sit beside its target.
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
    std::string a, t;
    {
        StagedFiles staged;
        a = staged.stage(dir / "a.WK3");
        t = staged.stage_temporary();
        write_file(a, "new a");
        write_file(t, "temporary");
        // A name with no file behind it: cleanup has to cope with that and must not create the
        // target either.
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
        // The same target staged twice has to give two names, so a name cannot depend on the
        // target alone.
        const std::string b = staged.stage(dir / "a.WK3");
        private_directory = fs::path(t1).parent_path();
        EXPECT_NE(private_directory, fs::temp_directory_path());
        EXPECT_EQ(fs::path(t2).parent_path(), private_directory);
        EXPECT_EQ(fs::status(private_directory).permissions() & fs::perms::all,
                  fs::perms::owner_all);
        // Only the last component is searched, so digits in the directories above do not matter.
        for (const std::string& name : {t1, t2, a, b})
            EXPECT_EQ(fs::path(name).filename().string().find(std::to_string(::getpid())),
                      std::string::npos)
                << name;
        EXPECT_NE(fs::path(a).filename(), fs::path(b).filename());
    }
    EXPECT_FALSE(fs::exists(private_directory));
}

}  // namespace
}  // namespace wk3export
