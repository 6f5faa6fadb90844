#include "tools/wk3export/staged_files.h"

#include <gtest/gtest.h>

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
        staged.stage(dir / "never_written.WK3");
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(t));
    EXPECT_EQ(read_file(dir / "a.WK3"), "old");
    EXPECT_FALSE(fs::exists(dir / "never_written.WK3"));
}

}  // namespace
}  // namespace wk3export
