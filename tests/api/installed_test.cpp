// The C API as a program finds it once installed: this build installed into
// a scratch prefix, the prefix moved elsewhere, and a small C program built
// against the moved tree with pkg-config and with CMake's find_package, then
// run. A path of the first prefix left in either file would fail the build
// or the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using wk3test::shell_quoted;

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path first = dir_ / "first";
        ASSERT_TRUE(run(std::string(CMAKE_COMMAND) + " --install " + shell_quoted(BUILD_DIR) +
                        " --prefix " + shell_quoted(first.string())));
        fs::rename(first, prefix_);
    }
    // Runs a command line, its output kept in the log shown when it fails.
    bool run(const std::string& command) {
        const std::string log = (dir_ / "log").string();
        const int status = std::system((command + " >" + shell_quoted(log) + " 2>&1").c_str());
        if (status != 0)
            ADD_FAILURE() << command << "\n" << wk3test::read_file(log);
        else
            last_output_ = wk3test::read_file(log);
        return status == 0;
    }
    std::string libdir() const { return (prefix_ / INSTALL_LIBDIR).string(); }

    wk3test::ScratchDir dir_{"kvlwk3install"};
    fs::path prefix_ = dir_ / "moved";
    std::string last_output_;
};

TEST_F(Installed, TheManualPageIsInSectionThree) {
    const std::string page = wk3test::read_file(prefix_ / INSTALL_MANDIR / "man3" / "kvlwk3.3");
    EXPECT_NE(page.find("\"kvlwk3db " PROJECT_VERSION "\""), std::string::npos);
}

TEST_F(Installed, BuiltWithPkgConfig) {
    if (!wk3test::pkg_config_present()) GTEST_SKIP() << "pkg-config is not installed";
    const std::string pkg_config =
        "PKG_CONFIG_PATH=" + shell_quoted(libdir() + "/pkgconfig") + " pkg-config";
    ASSERT_TRUE(run(pkg_config + " --modversion kvlwk3write"));
    EXPECT_EQ(last_output_, std::string(PROJECT_VERSION) + "\n");
    const std::string program = (dir_ / "with-pkg-config").string();
    ASSERT_TRUE(run(std::string(C_COMPILER) + " " + CONSUMER_FLAGS + " -o " +
                    shell_quoted(program) + " " + shell_quoted(CONSUMER_DIR "/consumer.c") + " $(" +
                    pkg_config + " --cflags --libs kvlwk3write) -Wl,-rpath,$(" + pkg_config +
                    " --variable=libdir kvlwk3write)"));
    ASSERT_TRUE(run(shell_quoted(program) + " " + shell_quoted((dir_ / "pc").string())));
    EXPECT_EQ(last_output_, "written and read by KVLWK3_OK\n");
}

TEST_F(Installed, BuiltWithCMake) {
    const std::string build = (dir_ / "consumer-build").string();
    ASSERT_TRUE(run(std::string(CMAKE_COMMAND) + " -S " + shell_quoted(CONSUMER_DIR) + " -B " +
                    shell_quoted(build) + " -DCMAKE_C_COMPILER=" + shell_quoted(C_COMPILER) +
                    " -DCMAKE_C_FLAGS=" + shell_quoted(CONSUMER_FLAGS) +
                    " -DCMAKE_PREFIX_PATH=" + shell_quoted(prefix_.string())));
    ASSERT_TRUE(run(std::string(CMAKE_COMMAND) + " --build " + shell_quoted(build)));
    ASSERT_TRUE(
        run(shell_quoted(build + "/consumer") + " " + shell_quoted((dir_ / "cmake").string())));
    EXPECT_EQ(last_output_, "written and read by KVLWK3_OK\n");
}

}  // namespace
