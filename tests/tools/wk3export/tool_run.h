// Running built programs from a test: a scratch directory per test and a
// command run there with its exit code and output captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace wk3export_test {

// The programs under test, as this build made them.
inline const std::string tool = WK3EXPORT_EXECUTABLE;
inline const std::string dump = WK3DUMP_EXECUTABLE;
inline const std::string engine = ENGINE_LIBRARY;

struct ToolResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

using wk3test::read_file;
using wk3test::shell_quoted;
using wk3test::write_file;

// The words that run `command` under strace with `options`, as arguments of
// run("env", ...): the sanitizers' leak check, which cannot work under a
// tracer, is turned off for it.
std::vector<std::string> traced(const std::vector<std::string>& options,
                                const std::vector<std::string>& command);

// Programs copied where another user may run them.
struct ToolCopy {
    std::string tool;
    std::string engine;
};

// A fresh directory per test, removed afterwards; commands run inside it.
class ScratchTest : public testing::Test {
protected:
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // Runs program with args (each quoted) in the scratch directory; stdin
    // from `input` when given.
    ToolResult run(const std::string& program, const std::vector<std::string>& args,
                   const std::string* input = nullptr);
    // Runs a reader (ssconvert, soffice) as run() does, under a fixed locale.
    ToolResult run_reader(const std::string& program, std::vector<std::string> args);
    // The tool and the engine copied into bin/ of the scratch directory: a build
    // tree may lie under a directory that only its owner may enter.
    ToolCopy copy_for_another_user(const std::string& tool, const std::string& engine);
    // The names in the scratch directory, sorted, without the run's own files.
    std::vector<std::string> listing() const;
    // The cells of a WK3 file in the directory as Gnumeric's ssconvert reads
    // them, as CSV text per row; `options` go to ssconvert before the files.
    std::vector<std::vector<std::string>> gnumeric_rows(
        const std::string& wk3, const std::vector<std::string>& options = {});

    wk3test::ScratchDir dir_{"wk3export"};
};

}  // namespace wk3export_test
