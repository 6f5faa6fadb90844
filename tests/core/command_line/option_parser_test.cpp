#include "core/command_line/option_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wk3export::command_line {
namespace {

struct Toy {
    bool flag = false;
    std::vector<std::string> values;
};

constexpr OptionEntry<Toy> toy_table[] = {
    {"--flag", 'f', nullptr, "a flag", [](Toy& t, const std::string&) { t.flag = true; }},
    {"--value", 'v', "X", "a value", [](Toy& t, const std::string& v) { t.values.push_back(v); }},
};
constexpr std::span<const OptionEntry<Toy>> toy = toy_table;

TEST(OptionParser, EverySpellingOfAValueAndOfOperands) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> values;
        std::vector<std::string> operands;
        bool flag;
    } cases[] = {
        {{"--value", "a", "in"}, {"a"}, {"in"}, false},
        {{"--value=a=b", "-f"}, {"a=b"}, {}, true},
        {{"--value="}, {""}, {}, false},
        {{"-va", "-v", "-b"}, {"a", "-b"}, {}, false},
        {{"-", "--flag", "x"}, {}, {"-", "x"}, true},
        {{"--", "-f", "--value", "--"}, {}, {"-f", "--value", "--"}, false},
    };
    for (const auto& c : cases) {
        Toy t;
        EXPECT_EQ(parse_words(toy, c.args, t), c.operands) << c.args[0];
        EXPECT_EQ(t.values, c.values) << c.args[0];
        EXPECT_EQ(t.flag, c.flag) << c.args[0];
    }
}

TEST(OptionParser, RefusesWhatTheTableDoesNotHold) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--other"}, "unknown option --other (hint)"},
        {{"--flag=1"}, "unknown option --flag=1 (hint)"},
        {{"-fx"}, "unknown option -fx (hint)"},
        {{"-x"}, "unknown option -x (hint)"},
        {{"--val", "a"}, "unknown option --val (hint)"},
        {{"in", "--value"}, "--value needs a value"},
        {{"-v"}, "-v needs a value"},
    };
    for (const auto& c : cases) {
        Toy t;
        try {
            parse_words(toy, c.args, t, " (hint)");
            ADD_FAILURE() << c.message;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(OptionParser, FindsAnOptionByEitherName) {
    EXPECT_EQ(find_option(toy, "--value"), &toy_table[1]);
    EXPECT_EQ(find_option(toy, "-v"), &toy_table[1]);
    EXPECT_EQ(find_option(toy, "-f"), &toy_table[0]);
    EXPECT_EQ(find_option(toy, "--v"), nullptr);
    EXPECT_EQ(find_option(toy, "-"), nullptr);
}

}  // namespace
}  // namespace wk3export::command_line
