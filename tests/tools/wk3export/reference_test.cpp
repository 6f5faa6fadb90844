// The tool's output for the inputs in tests/reference/ is byte for byte the
// worksheet beside each: inference, formats and records pinned by files a
// reader can open with wk3dump.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

const fs::path reference_dir = REFERENCE_DIR;

struct Case {
    std::string name;
    std::string input;
    std::vector<std::string> options;
};

// cases.txt: a line a case, "NAME INPUT OPTION...", # for comments.
std::vector<Case> cases() {
    std::ifstream in(reference_dir / "cases.txt");
    std::vector<Case> found;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Case c;
        if (!(words >> c.name) || c.name[0] == '#') continue;
        words >> c.input;
        for (std::string word; words >> word;) c.options.push_back(word);
        found.push_back(c);
    }
    return found;
}

std::size_t first_difference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

class Reference : public ScratchTest {};

TEST_F(Reference, EachInputGivesItsWorksheetByteForByte) {
    const std::vector<Case> all = cases();
    ASSERT_FALSE(all.empty()) << reference_dir / "cases.txt";
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "-q");
        args.push_back((reference_dir / c.input).string());
        args.push_back(path(c.name).string());
        ToolResult r = run(WK3EXPORT_EXECUTABLE, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string made = read_file(path(c.name + ".WK3"));
        const std::string pinned = read_file(reference_dir / (c.name + ".WK3"));
        EXPECT_TRUE(made == pinned)
            << c.name << ".WK3 differs from tests/reference/ at byte 0x" << std::hex
            << first_difference(made, pinned) << " (" << std::dec << made.size() << " bytes made, "
            << pinned.size() << " pinned); compare the two with wk3dump, and when the change "
            << "is meant, run scripts/regenerate-references.sh";
    }
}

}  // namespace
}  // namespace wk3export_test
