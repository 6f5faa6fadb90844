#include "core/command_line/help_layout.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wk3export::command_line {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

const std::string long_help =
    "the fields that are missing values, comma-separated ('' for the empty field), in every "
    "column, text columns too; 'none': only the empty field, and a word longer than any line "
    "could hold: " +
    std::string(70, 'x') + " stands alone, then ../lib/libkvlwk3db.so and DIR/NAME.WK3 go on";

TEST(HelpLayout, WrapsAtBlanksWithinTheWidth) {
    const struct {
        std::size_t first_column;
        std::size_t indent;
        std::size_t width;
    } cases[] = {{25, 25, 79}, {34, 25, 79}, {0, 0, 40}, {10, 4, 30}};
    for (const auto& c : cases) {
        const std::string text = wrapped(long_help, c.first_column, c.indent, c.width);
        ASSERT_EQ(text.back(), '\n');
        const std::vector<std::string> lines = lines_of(text);
        ASSERT_GT(lines.size(), 2u);
        std::string rejoined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t column = i == 0 ? c.first_column : 0;
            const std::string& line = lines[i];
            if (i > 0) {
                EXPECT_EQ(line.substr(0, c.indent), std::string(c.indent, ' ')) << line;
            }
            const std::string body = i > 0 ? line.substr(c.indent) : line;
            EXPECT_NE(body.front(), ' ') << line;
            EXPECT_NE(body.back(), ' ') << line;
            if (body.find(' ') != std::string::npos) {  // a line of one word may be longer
                EXPECT_LE(column + line.size(), c.width) << line;
            }
            // A line that could have taken the next line's first word would have.
            if (i + 1 < lines.size()) {
                const std::string next = words_of(lines[i + 1]).front();
                EXPECT_GT(column + line.size() + 1 + next.size(), c.width) << line;
            }
            rejoined += body + ' ';
        }
        // Every word whole and in order: no break inside one.
        EXPECT_EQ(words_of(rejoined), words_of(long_help));
    }
}

TEST(HelpLayout, ALongWordStandsOnALineOfItsOwn) {
    const std::string word(50, 'x');
    EXPECT_EQ(wrapped("a " + word + " b", 0, 2, 20), "a\n  " + word + "\n  b\n");
    EXPECT_EQ(wrapped("  blanks   between  words ", 0, 0, 79), "blanks between words\n");
}

// The help starts at its column, or two blanks after names that reach it.
TEST(HelpLayout, OptionNamesInAColumnOfTheirOwn) {
    EXPECT_EQ(option_lines('d', "--delimiter", "C", "one two", 25, true),
              "  -d, --delimiter C      one two\n");
    EXPECT_EQ(option_lines(0, "--ragged", nullptr, "x", 25, true), "      --ragged           x\n");
    EXPECT_EQ(option_lines(0, "--raw", nullptr, "x", 19, false), "  --raw            x\n");
    EXPECT_EQ(option_lines(0, "--date-format", "[COL=]FORMAT", "x", 25, true),
              "      --date-format [COL=]FORMAT  x\n");
    const std::string lines = option_lines(0, "--century-pivot", "YEAR", long_help, 25, true);
    const std::vector<std::string> split = lines_of(lines);
    ASSERT_GT(split.size(), 1u);
    EXPECT_EQ(split[0].rfind("      --century-pivot YEAR  the fields", 0), 0u) << split[0];
    for (std::size_t i = 1; i < split.size(); ++i)
        EXPECT_EQ(split[i].find_first_not_of(' '), 25u) << split[i];
}

}  // namespace
}  // namespace wk3export::command_line
