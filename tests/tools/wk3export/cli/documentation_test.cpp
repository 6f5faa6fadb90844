// --help, the manual pages and the bash completion name the same options, and
// the installed tree holds the pages and the completion.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"
#include "tools/wk3export/cli/option_table.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

const fs::path doc_dir = DOC_DIR;

// The option words at the start of the help's option lines ("  -d, --delimiter C").
Names help_options(const std::string& help) {
    Names names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        while (words >> word && word.size() > 1 && word[0] == '-') {
            if (word.back() == ',') word.pop_back();
            names.insert(word);
        }
    }
    return names;
}

// The options of the OPTIONS section's tagged paragraphs, "\-" read as "-".
Names man_options(const std::string& page) {
    std::string section = page.substr(page.find(".SH OPTIONS"));
    section = section.substr(0, section.find(".SH ", 1));
    section = std::regex_replace(section, std::regex(R"(\\-)"), "-");
    Names names;
    std::istringstream lines(section);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            const std::regex option(R"((^|[\s"])(--?[a-zA-Z][a-z-]*))");
            for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m)
                names.insert((*m)[2]);
        }
        tag = line == ".TP";
    }
    return names;
}

// The words of the nth options="..." list of the completion script.
Names completion_options(const std::string& script, int nth) {
    const std::regex list(R"re(local options="([^"]*)")re");
    std::sregex_iterator m(script.begin(), script.end(), list);
    for (int i = 0; i < nth; ++i) ++m;
    std::istringstream words((*m)[1].str());
    Names names;
    for (std::string w; words >> w;) names.insert(w);
    return names;
}

// The option as the manual page's tag line and --help show it: "-d, --delimiter C".
std::string option_words(const wk3export::OptionSpec& spec) {
    std::string words = spec.short_name ? std::string("-") + spec.short_name + ", " : "";
    words += spec.name;
    if (spec.value_name) words += std::string(" ") + spec.value_name;
    return words;
}

// The tag lines of the OPTIONS section in the same words: fonts and quotes
// dropped, "\-" read as "-".
std::vector<std::string> man_option_tags(const std::string& page) {
    std::string section = page.substr(page.find(".SH OPTIONS"));
    section = section.substr(0, section.find(".SH ", 1));
    std::vector<std::string> tags;
    std::istringstream lines(section);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            line = std::regex_replace(line, std::regex(R"(^\.BR? )"), "");
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            line = std::regex_replace(line, std::regex(R"(\\f[BIR])"), "");
            line = std::regex_replace(line, std::regex(R"( ", " )"), ", ");
            line = std::regex_replace(line, std::regex(R"( " " )"), " ");
            tags.push_back(line);
        }
        tag = line == ".TP";
    }
    return tags;
}

// What is in one list and not the other, or nothing when they are equal.
std::string difference(const std::vector<std::string>& table, const std::vector<std::string>& doc) {
    std::string out;
    for (std::size_t i = 0; i < std::max(table.size(), doc.size()); ++i) {
        const std::string t = i < table.size() ? table[i] : "(none)";
        const std::string d = i < doc.size() ? doc[i] : "(none)";
        if (t != d) out += "  table: " + t + "\n  doc:   " + d + "\n";
    }
    return out;
}

std::vector<std::string> completion_words(const std::string& script, int nth) {
    const Names unordered = completion_options(script, nth);
    const std::regex list(R"re(local options="([^"]*)")re");
    std::sregex_iterator m(script.begin(), script.end(), list);
    for (int i = 0; i < nth; ++i) ++m;
    std::istringstream words((*m)[1].str());
    std::vector<std::string> in_order;
    for (std::string w; words >> w;) in_order.push_back(w);
    EXPECT_EQ(in_order.size(), unordered.size()) << "a word given twice";
    return in_order;
}

class Documentation : public ScratchTest {};

// The options are defined once, in the option table; the manual page and the
// completion are plain files the table's test keeps in step, in its order.
TEST_F(Documentation, ManualPageAndCompletionListTheOptionTable) {
    std::vector<std::string> tags;
    std::vector<std::string> words;
    for (const wk3export::OptionSpec& spec : wk3export::option_table()) {
        tags.push_back(option_words(spec));
        if (spec.short_name) words.push_back(std::string("-") + spec.short_name);
        words.push_back(spec.name);
    }
    const std::vector<std::string> page = man_option_tags(read_file(doc_dir / "wk3export.1"));
    EXPECT_EQ(difference(tags, page), "") << "doc/wk3export.1, OPTIONS";
    const std::vector<std::string> completion =
        completion_words(read_file(doc_dir / "wk3export.bash-completion"), 0);
    EXPECT_EQ(difference(words, completion), "") << "doc/wk3export.bash-completion";
}

TEST_F(Documentation, HelpManualPageAndCompletionNameTheSameOptions) {
    const std::string completion = read_file(doc_dir / "wk3export.bash-completion");
    const struct {
        std::string program;
        const char* page;
        int list;
    } tools[] = {{WK3EXPORT_EXECUTABLE, "wk3export.1", 0}, {WK3DUMP_EXECUTABLE, "wk3dump.1", 1}};
    for (const auto& t : tools) {
        ToolResult help = run(t.program, {"--help"});
        ASSERT_EQ(help.exit_code, 0);
        Names from_help = help_options(help.out);
        EXPECT_GE(from_help.size(), 5u) << t.page;
        EXPECT_EQ(man_options(read_file(doc_dir / t.page)), from_help) << t.page;
        EXPECT_EQ(completion_options(completion, t.list), from_help) << t.page;
    }
}

TEST_F(Documentation, BashCompletesOptionsAndValues) {
    WK3_REQUIRE(wk3test::on_path("bash"), "bash");
    const std::string script = (doc_dir / "wk3export.bash-completion").string();
    const struct {
        const char* function;
        const char* words;  // the last one is being completed
        const char* offered;
    } cases[] = {
        {"_wk3export", "wk3export --sp", "--split"},
        {"_wk3export", "wk3export --no-n", "--no-names-row"},
        {"_wk3export", "wk3export --encoding CP8", "CP850 CP850//TRANSLIT"},
        {"_wk3export", "wk3export --format amount = com", "comma"},
        {"_wk3dump", "wk3dump --r", "--raw"},
        {"_wk3dump", "wk3dump --encoding no", "none"},
    };
    for (const auto& c : cases) {
        const std::string program = "source " + wk3test::shell_quoted(script) + " && COMP_WORDS=(" +
                                    c.words + ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && " +
                                    c.function + " && echo \"${COMPREPLY[*]}\"";
        ToolResult r = run("bash", {"-c", program});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.offered) + "\n") << c.words;
    }
}

TEST_F(Documentation, InstallPutsThePagesAndTheCompletionInPlace) {
    ToolResult install =
        run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", path("prefix").string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    const fs::path man = path("prefix") / INSTALL_MANDIR / "man1";
    const fs::path completions = path("prefix") / INSTALL_DATADIR / "bash-completion/completions";
    for (const fs::path& installed : {man / "wk3export.1", man / "wk3dump.1",
                                      completions / "wk3export", completions / "wk3dump"})
        EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
    // The page as written, with the release in its title line.
    std::string page = read_file(doc_dir / "wk3export.1");
    const std::string title = "\"kvlwk3db\"";
    ASSERT_NE(page.find(title), std::string::npos);
    page.replace(page.find(title), title.size(), "\"kvlwk3db " WK3_VERSION "\"");
    EXPECT_EQ(read_file(man / "wk3export.1"), page);
}

TEST_F(Documentation, TheInstalledToolFindsTheInstalledEngine) {
    ToolResult install =
        run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", path("prefix").string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    const fs::path tool = path("prefix") / INSTALL_BINDIR / "wk3export";
    ToolResult version = run(tool.string(), {"--version"});
    EXPECT_EQ(version.out, "wk3export " WK3_VERSION "\n");
    ToolResult dump_version =
        run((path("prefix") / INSTALL_BINDIR / "wk3dump").string(), {"--version"});
    EXPECT_EQ(dump_version.out, "wk3dump " WK3_VERSION "\n");
    ToolResult installed = run(tool.string(), {"-q", EXAMPLE_CSV, path("installed").string()});
    ASSERT_EQ(installed.exit_code, 0) << installed.err;
    ToolResult built = run(WK3EXPORT_EXECUTABLE, {"-q", EXAMPLE_CSV, path("built").string()});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    EXPECT_EQ(read_file(path("installed.WK3")), read_file(path("built.WK3")));
}

}  // namespace
}  // namespace wk3export_test
