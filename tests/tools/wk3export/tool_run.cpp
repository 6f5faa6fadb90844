#include "tests/tools/wk3export/tool_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"

namespace wk3export_test {

namespace fs = std::filesystem;

namespace {
const char* const run_files[] = {".stdout", ".stderr", ".stdin"};
}

std::vector<std::string> traced(const std::vector<std::string>& options,
                                const std::vector<std::string>& command) {
    // Options already set are kept, with the leak switch last so that it wins: "a=1" becomes
    // "ASAN_OPTIONS=a=1:detect_leaks=0". env takes such assignments only ahead of the program's
    // name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> words = {std::string("ASAN_OPTIONS=") +
                                          (asan != nullptr ? std::string(asan) + ":" : "") +
                                          "detect_leaks=0",
                                      "strace"};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

ToolResult ScratchTest::run(const std::string& program, const std::vector<std::string>& args,
                            const std::string* input) {
    // Appended, not chained with operator+: GCC 12 at -O3 misreads the chain
    // as an overlapping copy (a false -Wrestrict).
    std::string command = "cd ";
    command += shell_quoted(dir_.path().string());
    command += " && ";
    command += shell_quoted(program);
    for (const std::string& a : args) {
        command += ' ';
        command += shell_quoted(a);
    }
    command += " >.stdout 2>.stderr";
    if (input) {
        write_file(path(".stdin"), *input);
        command += " <.stdin";
    } else {
        command += " </dev/null";
    }
    ToolResult r;
    int raw = std::system(command.c_str());
    // A shell that waits for its program reports death by signal N as 128 + N, so SIGPIPE gives
    // 141; -1 means the shell itself did not exit normally.
    r.exit_code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(path(".stdout"));
    r.err = read_file(path(".stderr"));
    for (const char* f : run_files) fs::remove(path(f));
    return r;
}

ToolResult ScratchTest::run_reader(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), {wk3test::reader_locale, program});
    return run("env", args);
}

ToolCopy ScratchTest::copy_for_another_user(const std::string& tool, const std::string& engine) {
    const fs::path bin = path("bin");
    fs::create_directory(bin);
    ToolCopy copy{(bin / fs::path(tool).filename()).string(),
                  (bin / fs::path(engine).filename()).string()};
    fs::copy_file(tool, copy.tool);
    fs::copy_file(engine, copy.engine);
    const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& p : {bin, fs::path(copy.tool), fs::path(copy.engine)})
        fs::permissions(p, everyone);
    return copy;
}

std::vector<std::string> ScratchTest::listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, and tests compare the whole vector.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<std::string>> ScratchTest::gnumeric_rows(
    const std::string& wk3, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-I", "Gnumeric_lotus:lotus"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {wk3, ".readback.csv"});
    ToolResult r = run_reader("ssconvert", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::vector<std::string>> rows;
    wk3export::MemorySource source(read_file(path(".readback.csv")));
    wk3export::CsvReader reader(source);
    while (const wk3export::Record* row = reader.next()) {
        rows.emplace_back();
        for (const auto& f : row->fields) rows.back().emplace_back(f.text);
    }
    fs::remove(path(".readback.csv"));
    return rows;
}

}  // namespace wk3export_test
