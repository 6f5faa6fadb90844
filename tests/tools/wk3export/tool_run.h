// Running built programs from a test: a scratch directory per test and a
// command run there with its exit code and output captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wk3export_test {

struct ToolResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string shell_quoted(const std::string& text);

// A fresh directory per test, removed afterwards; commands run inside it.
class ScratchTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // Runs program with args (each quoted) in the scratch directory; stdin
    // from `input` when given.
    ToolResult run(const std::string& program, const std::vector<std::string>& args, const std::string* input = nullptr);
    // The names in the scratch directory, sorted, without the run's own files.
    std::vector<std::string> listing() const;

    std::filesystem::path dir_;
};

}  // namespace wk3export_test
