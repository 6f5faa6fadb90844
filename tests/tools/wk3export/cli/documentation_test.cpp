// --help, the manual pages, the bash completion and the READMEs name the
// options, values, format words and missing markers the tables hold, and the
// installed tree holds the pages and the completion.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"
#include "tools/wk3dump/option_table.h"
#include "tools/wk3export/cli/format_words.h"
#include "tools/wk3export/cli/option_table.h"
#include "tools/wk3export/inference/missing_markers.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

const fs::path doc_dir = DOC_DIR;
const fs::path source_dir = SOURCE_DIR;

// An option of either tool's table, as its documentation must show it.
struct Documented {
    std::string name;
    char short_name;
    std::string value_name;  // empty for a flag
    std::string help;
    std::vector<std::string> values;
};

// One tool: its table and where its documentation is.
struct Tool {
    const char* program;
    const char* page;
    const char* completion_function;
    std::vector<Documented> options;
};

template <typename Entry>
std::vector<Documented> documented(std::span<const Entry> table) {
    std::vector<Documented> options;
    for (const Entry& entry : table) {
        Documented d{
            entry.name, entry.short_name, entry.value_name ? entry.value_name : "", entry.help, {}};
        if (entry.values)
            for (std::string_view v : entry.values()) d.values.emplace_back(v);
        options.push_back(d);
    }
    return options;
}

std::vector<Tool> tools() {
    return {{"wk3export", "wk3export.1", "_wk3export", documented(wk3export::option_table())},
            {"wk3dump", "wk3dump.1", "_wk3dump", documented(wk3dump::option_table())}};
}

std::vector<std::string> format_word_list() {
    const auto words = wk3export::documented_format_words();
    return {words.begin(), words.end()};
}

std::vector<std::string> standard_markers() {
    const wk3export::MissingMarkers& markers = wk3export::MissingMarkers::standard();
    std::vector<std::string> list;
    for (std::size_t m = 1; m <= markers.size(); ++m)
        list.push_back(markers.marker(static_cast<int>(m)));
    return list;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : between) + w;
    return text;
}

// A value as the manual page writes it in bold.
std::string troff_bold(const std::string& value) {
    std::string escaped;
    for (char c : value) escaped += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return "\\fB" + escaped + "\\fR";
}

// Whether `word` stands in `text` as a word of its own: no letter or digit
// against a letter or digit of its edge, and a mark such as ',' or '|'
// between blanks, quotes, brackets, '=' or '|' (not any comma of the prose).
bool has_word(const std::string& text, const std::string& word) {
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto apart = [&](std::size_t at, char edge) {
        if (at >= text.size()) return true;
        if (alnum(edge)) return !alnum(text[at]);
        return std::string(" '\"()[]=|").find(text[at]) != std::string::npos;
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || apart(at - 1, word.front())) && apart(at + word.size(), word.back()))
            return true;
    return false;
}

// The section .SH NAME of a page, up to the next .SH.
std::string man_section(const std::string& page, const std::string& name) {
    const std::string::size_type at = page.find(".SH " + name + "\n");
    if (at == std::string::npos) return "";
    return page.substr(at, page.find("\n.SH ", at + 1) - at);
}

// The paragraph of each tagged item of a section: its tag line and text.
std::vector<std::string> man_items(const std::string& section) {
    std::vector<std::string> items;
    std::istringstream lines(section);
    bool in_item = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP") {
            items.emplace_back();
            in_item = true;
        } else if (line.rfind(".SS", 0) == 0 || line.rfind(".PP", 0) == 0) {
            in_item = false;
        } else if (in_item) {
            items.back() += line + "\n";
        }
    }
    return items;
}

// The words in bold of a section's tag lines (.B and the first, third, ...
// argument of .BR), fonts within a word left out.
std::set<std::string> man_bold_tags(const std::string& section) {
    std::set<std::string> words;
    for (const std::string& item : man_items(section)) {
        const std::string tag = item.substr(0, item.find('\n'));
        std::vector<std::string> arguments;
        const std::regex argument(R"re("[^"]*"|\S+)re");
        for (std::sregex_iterator m(tag.begin(), tag.end(), argument), end; m != end; ++m)
            arguments.push_back(m->str());
        if (arguments.empty() || (arguments[0] != ".B" && arguments[0] != ".BR")) continue;
        for (std::size_t i = 1; i < arguments.size(); i += arguments[0] == ".B" ? 1 : 2) {
            if (arguments[i].find("\\f") != std::string::npos || arguments[i][0] == '"') continue;
            words.insert(std::regex_replace(arguments[i], std::regex(R"(\\-)"), "-"));
        }
    }
    return words;
}

// The items in backquotes between two marks of a Markdown text.
std::vector<std::string> quoted_between(const std::string& text, const std::string& from,
                                        const std::string& to) {
    const std::string::size_type start = text.find(from);
    if (start == std::string::npos) return {};
    const std::string part = text.substr(start, text.find(to, start) - start);
    std::vector<std::string> items;
    const std::regex quoted("`([^`]+)`");
    for (std::sregex_iterator m(part.begin(), part.end(), quoted), end; m != end; ++m)
        items.push_back((*m)[1]);
    return items;
}

// The body of a shell function of the completion and, in it, the option
// names of the patterns of the case statement over `subject`.
Names completion_patterns(const std::string& script, const std::string& function,
                          const std::string& subject) {
    const std::string::size_type body = script.find(function + "() {");
    if (body == std::string::npos) return {};
    const std::string text = script.substr(body, script.find("\n}\n", body) - body);
    const std::string::size_type start = text.find("case " + subject + " in");
    if (start == std::string::npos) return {};
    const std::string statement = text.substr(start, text.find("esac", start) - start);
    Names names;
    std::istringstream lines(statement);
    const std::regex pattern(R"(^\s*([-a-zA-Z|]+)\)\s*$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, pattern)) continue;
        std::istringstream alternatives(m[1].str());
        for (std::string name; std::getline(alternatives, name, '|');) names.insert(name);
    }
    return names;
}

// The option words at the start of the help's option lines ("  -d, --delimiter C").
Names help_options(const std::string& help) {
    Names names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        // Stops at the first word that is no option, so "  -d, --delimiter C" gives -d and
        // --delimiter and leaves C out. A lone - is not counted. A description line that began
        // with a dash word would be taken for an option.
        while (words >> word && word.size() > 1 && word[0] == '-') {
            if (word.back() == ',') word.pop_back();
            names.insert(word);
        }
    }
    return names;
}

// The options of the OPTIONS section's tagged paragraphs, "\-" read as "-".
Names man_options(const std::string& page) {
    // A page without this heading makes find return npos, and substr then throws, so the test
    // fails instead of comparing an empty set.
    std::string section = page.substr(page.find(".SH OPTIONS"));
    // The search starts at 1 to pass over the section's own heading at 0. When no section follows,
    // find returns npos and the rest of the page is kept.
    section = section.substr(0, section.find(".SH ", 1));
    section = std::regex_replace(section, std::regex(R"(\\-)"), "-");
    Names names;
    std::istringstream lines(section);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            // An option must follow the line's start, a space or a quote, so the hyphens inside
            // --no-names-row start no match of their own. The second group leaves that leading
            // character out.
            const std::regex option(R"((^|[\s"])(--?[a-zA-Z][a-z-]*))");
            for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m)
                names.insert((*m)[2]);
        }
        // Set after the line has been handled, so it applies to the next one: in man macros the
        // line after .TP is the tag. The comparison is exact, so a .TP with an indent argument
        // would not count.
        tag = line == ".TP";
    }
    return names;
}

// The words of the nth options="..." list of the completion script.
Names completion_options(const std::string& script, int nth) {
    // The iterator refers to this regex and to the script, so both must outlive it; a temporary
    // regex would not do.
    const std::regex list(R"re(local options="([^"]*)")re");
    std::sregex_iterator m(script.begin(), script.end(), list);
    // The count starts at 0, and the script must hold more than nth lists, because an iterator at
    // the end may not be dereferenced.
    for (int i = 0; i < nth; ++i) ++m;
    std::istringstream words((*m)[1].str());
    // A set hides repeated words; completion_words relies on that to find them.
    Names names;
    for (std::string w; words >> w;) names.insert(w);
    return names;
}

// The option as the manual page's tag line and --help show it: "-d, --delimiter C".
std::string option_words(const Documented& o) {
    std::string words = o.short_name ? std::string("-") + o.short_name + ", " : "";
    words += o.name;
    if (!o.value_name.empty()) words += " " + o.value_name;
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
            // Step by step, a tag line such as .BR \-d ", " \-\-delimiter " " \fIC loses the
            // macro, has its \- turned into -, drops \fI, and has the quoted comma and the quoted
            // space joined up. What is left is "-d, --delimiter C", the form option_words builds.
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
    // Compares position by position, so order counts as well: an entry missing early in one list
    // shifts those after it and reports them too. The shorter list is filled up with "(none)".
    for (std::size_t i = 0; i < std::max(table.size(), doc.size()); ++i) {
        const std::string t = i < table.size() ? table[i] : "(none)";
        const std::string d = i < doc.size() ? doc[i] : "(none)";
        if (t != d) out += "  table: " + t + "\n  doc:   " + d + "\n";
    }
    return out;
}

// Like completion_options, but keeps the script's order, which the comparison with the option
// table needs.
std::vector<std::string> completion_words(const std::string& script, int nth) {
    const Names unordered = completion_options(script, nth);
    const std::regex list(R"re(local options="([^"]*)")re");
    std::sregex_iterator m(script.begin(), script.end(), list);
    for (int i = 0; i < nth; ++i) ++m;
    std::istringstream words((*m)[1].str());
    std::vector<std::string> in_order;
    for (std::string w; words >> w;) in_order.push_back(w);
    // The set dropped repeats and the vector kept them, so the sizes differ exactly when a word
    // occurs twice. This has to be an EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(in_order.size(), unordered.size()) << "a word given twice";
    return in_order;
}

class Documentation : public ScratchTest {};

// What bash offers for the value of each option whose values the table
// lists: exactly those, in the table's order.
TEST_F(Documentation, BashCompletesEveryListedValue) {
    WK3_REQUIRE(wk3test::on_path("bash"), "bash");
    const std::string script = (doc_dir / "wk3export.bash-completion").string();
    for (const Tool& tool : tools()) {
        for (const Documented& o : tool.options) {
            if (o.values.empty()) continue;
            // "--type COL=N" reaches the completion as --type, COL, = and N.
            const bool assigned = o.value_name.find('=') != std::string::npos;
            const std::string words =
                std::string(tool.program) + " " + o.name + (assigned ? " COL =" : "") + " ''";
            const std::string program = "source " + wk3test::shell_quoted(script) +
                                        " && COMP_WORDS=(" + words +
                                        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && " +
                                        tool.completion_function + " && echo \"${COMPREPLY[*]}\"";
            ToolResult r = run("bash", {"-c", program});
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.out, joined(o.values, " ") + "\n") << words;
        }
    }
}

// Every option that takes a value is completed as one (a value, a file or
// nothing), and no flag is; the values after COL= likewise.
TEST_F(Documentation, TheCompletionKnowsWhichOptionsTakeAValue) {
    const std::string script = read_file(doc_dir / "wk3export.bash-completion");
    for (const Tool& tool : tools()) {
        Names taking_a_value;
        Names assigned_values;
        for (const Documented& o : tool.options) {
            if (o.value_name.empty()) continue;
            taking_a_value.insert(o.name);
            if (o.short_name) taking_a_value.insert(std::string("-") + o.short_name);
            if (o.value_name.find('=') != std::string::npos && !o.values.empty())
                assigned_values.insert(o.name);
        }
        EXPECT_EQ(completion_patterns(script, tool.completion_function, "$prev"), taking_a_value)
            << tool.program;
        EXPECT_EQ(
            completion_patterns(script, tool.completion_function, "${COMP_WORDS[COMP_CWORD-3]}"),
            assigned_values)
            << tool.program;
    }
}

// Each listed value is in the option's --help and, in bold, in its paragraph
// of the manual page; a value shown in the option's name (text|json, N|C) is
// the table's list. The format words have a section of their own.
TEST_F(Documentation, HelpAndManualPageGiveEveryListedValue) {
    for (const Tool& tool : tools()) {
        const std::vector<std::string> items =
            man_items(man_section(read_file(doc_dir / tool.page), "OPTIONS"));
        const std::vector<std::string> tags = man_option_tags(read_file(doc_dir / tool.page));
        ASSERT_EQ(items.size(), tags.size()) << tool.page;
        for (const Documented& o : tool.options) {
            if (o.values.empty()) continue;
            const std::string shown = o.value_name + " " + o.help;
            const std::string::size_type bar = o.value_name.find('|');
            if (bar != std::string::npos) {
                const std::string::size_type eq = o.value_name.find('=');
                EXPECT_EQ(o.value_name.substr(eq == std::string::npos ? 0 : eq + 1),
                          joined(o.values, "|"))
                    << o.name;
            }
            std::string item;
            for (std::size_t i = 0; i < tags.size(); ++i)
                if (tags[i] == option_words(o)) item = items[i];
            ASSERT_FALSE(item.empty()) << tool.page << ": " << o.name;
            for (const std::string& value : o.values) {
                if (o.name == "--format") continue;
                EXPECT_TRUE(has_word(shown, value)) << o.name << " --help: " << value;
                EXPECT_NE(item.find(troff_bold(value)), std::string::npos)
                    << tool.page << ", " << o.name << ": " << troff_bold(value);
            }
        }
    }
}

// The format words (read from the vocabulary --help shows), listed by the
// manual page's FORMATS in bold and by the tool's README (with the forms W.D
// and .D).
TEST_F(Documentation, EveryFormatWordIsListed) {
    const std::vector<std::string> words = format_word_list();
    ASSERT_FALSE(words.empty());
    const Names all(words.begin(), words.end());
    EXPECT_EQ(man_bold_tags(man_section(read_file(doc_dir / "wk3export.1"), "FORMATS")), all);
    // The first cell of each row of the README's table of FMT.
    std::string readme = read_file(source_dir / "tools/wk3export/README.md");
    readme = readme.substr(readme.find("| FMT |"));
    std::istringstream rows(readme.substr(0, readme.find("\n\n")));
    Names in_readme;
    for (std::string row; std::getline(rows, row);) {
        const std::string cell = row.substr(0, row.find(" |", 1));
        for (std::string w : quoted_between(cell, "|", "\n")) {
            if (w.size() > 4 && w.substr(w.size() - 4) == "[.D]") w.resize(w.size() - 4);
            if (w != "W.D" && w != ".D") in_readme.insert(w);
        }
    }
    EXPECT_EQ(in_readme, all) << "tools/wk3export/README.md";
}

// The standard missing markers, in their order, wherever they are listed.
TEST_F(Documentation, EveryListOfTheMissingMarkersIsTheirs) {
    const std::vector<std::string> markers = standard_markers();
    ASSERT_FALSE(markers.empty());
    std::string page = read_file(doc_dir / "wk3export.1");
    page = page.substr(page.find("is missing; so are"));
    page = page.substr(0, page.find("(in a text column"));
    std::vector<std::string> in_page;
    const std::regex bold(R"(\\fB(.*?)\\fR)");
    for (std::sregex_iterator m(page.begin(), page.end(), bold), end; m != end; ++m)
        in_page.push_back(std::regex_replace((*m)[1].str(), std::regex(R"(\\e)"), "\\"));
    EXPECT_EQ(in_page, markers) << "doc/wk3export.1";

    std::string help = wk3export::help_text();
    help = help.substr(help.find("dates or times '") + 15);
    help = help.substr(0, help.find(" (see --missing)"));
    help = std::regex_replace(help, std::regex(R"(\s+and\s+|,\s+)"), "\n");
    std::vector<std::string> in_help;
    std::istringstream items(help);
    for (std::string item; std::getline(items, item);)
        in_help.push_back(item.size() > 1 && item.front() == '\'' ? item.substr(1, item.size() - 2)
                                                                  : item);
    EXPECT_EQ(in_help, markers) << "--help";

    EXPECT_EQ(quoted_between(read_file(source_dir / "tools/wk3export/README.md"),
                             "write for \"no value\":", "(compared"),
              markers)
        << "tools/wk3export/README.md";
    EXPECT_EQ(
        quoted_between(read_file(source_dir / "README.md"), "the markers exporters write (", ";"),
        markers)
        << "README.md";
}

// The options are defined once, in each tool's option table; the manual
// pages and the completion are plain files this test keeps in step, in the
// table's order.
TEST_F(Documentation, ManualPagesAndCompletionListTheOptionTables) {
    const std::string script = read_file(doc_dir / "wk3export.bash-completion");
    int list = 0;
    for (const Tool& tool : tools()) {
        std::vector<std::string> tags;
        std::vector<std::string> words;
        for (const Documented& o : tool.options) {
            tags.push_back(option_words(o));
            if (o.short_name) words.push_back(std::string("-") + o.short_name);
            words.push_back(o.name);
        }
        const std::vector<std::string> page = man_option_tags(read_file(doc_dir / tool.page));
        EXPECT_EQ(difference(tags, page), "") << tool.page << ", OPTIONS";
        EXPECT_EQ(difference(words, completion_words(script, list++)), "")
            << "doc/wk3export.bash-completion, " << tool.completion_function;
    }
}

TEST_F(Documentation, HelpManualPageAndCompletionNameTheSameOptions) {
    const std::string completion = read_file(doc_dir / "wk3export.bash-completion");
    const struct {
        std::string program;
        const char* page;
        // The position of the program's options list in the shared completion script, counted from
        // 0.
        int list;
    } tools[] = {{WK3EXPORT_EXECUTABLE, "wk3export.1", 0}, {WK3DUMP_EXECUTABLE, "wk3dump.1", 1}};
    for (const auto& t : tools) {
        ToolResult help = run(t.program, {"--help"});
        ASSERT_EQ(help.exit_code, 0);
        Names from_help = help_options(help.out);
        // Two empty sets would compare equal, so a help text or page that could not be parsed must
        // not pass unnoticed.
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
        {"_wk3export", "wk3export --encoding CP8", "CP850"},
        {"_wk3export", "wk3export --type amount = N", "N"},
        {"_wk3export", "wk3export -d t", "tab"},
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
    // The --prefix option replaces the configured one, so the install lands in the scratch
    // directory. BUILD_DIR must already be built.
    ToolResult install =
        run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", path("prefix").string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    // INSTALL_MANDIR has to be relative: appending an absolute path with / would discard the
    // prefix and look at the real system directory.
    const fs::path man = path("prefix") / INSTALL_MANDIR / "man1";
    const fs::path completions = path("prefix") / INSTALL_DATADIR / "bash-completion/completions";
    // bash-completion loads a file by the command's name, so the one script has to be found under
    // both names.
    for (const fs::path& installed : {man / "wk3export.1", man / "wk3dump.1",
                                      completions / "wk3export", completions / "wk3dump"})
        EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
    // The page as written, with the release in its title line.
    std::string page = read_file(doc_dir / "wk3export.1");
    const std::string title = "\"kvlwk3db\"";
    // Guards the replace below, which would throw if the title were not found.
    ASSERT_NE(page.find(title), std::string::npos);
    page.replace(page.find(title), title.size(), "\"kvlwk3db " WK3_VERSION "\"");
    EXPECT_EQ(read_file(man / "wk3export.1"), page);
}

TEST_F(Documentation, TheInstalledToolFindsTheInstalledEngine) {
    ToolResult install =
        run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", path("prefix").string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    // The installed tool gets no --engine below, so it has to find the engine from its installed
    // place.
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
    // Equal bytes show that both tools reached an engine with the same result. This holds only
    // while a worksheet's content does not depend on its output name.
    EXPECT_EQ(read_file(path("installed.WK3")), read_file(path("built.WK3")));
}

}  // namespace
}  // namespace wk3export_test
