#include "tests/tools/wk3export/tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wk3export_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {
const char* const run_files[] = {".stdout", ".stderr", ".stdin"};
}

void ScratchTest::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("wk3export_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void ScratchTest::TearDown() { fs::remove_all(dir_); }

ToolResult ScratchTest::run(const std::string& program, const std::vector<std::string>& args, const std::string* input) {
    std::string command = "cd " + shell_quoted(dir_.string()) + " && " + shell_quoted(program);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " >.stdout 2>.stderr";
    if (input) {
        write_file(path(".stdin"), *input);
        command += " <.stdin";
    } else {
        command += " </dev/null";
    }
    ToolResult r;
    int raw = std::system(command.c_str());
    r.exit_code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(path(".stdout"));
    r.err = read_file(path(".stderr"));
    for (const char* f : run_files) fs::remove(path(f));
    return r;
}

std::vector<std::string> ScratchTest::listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wk3export_test
