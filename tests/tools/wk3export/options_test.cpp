/*
 * Checks how the command line becomes an Options value, and which command lines are refused.
 * parse_options() takes the arguments without the program's name and either returns the filled
 * structure or throws UsageError, so nothing here runs the tool or opens a file.
 */
#include "tools/wk3export/options.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(Options, EveryOption) {
    // Mixes the spellings: values as the next argument or attached with =. In --option=B=2 the
    // first = ends the option's name and the second splits the assignment into B and 2.
    Options o =
        parse_options({"-q", "-d", ";", "--no-header", "--nulls", "-o", "A=1", "--option=B=2",
                       "--no-count", "--type", "X=c", "--format=D=date", "--fileref", "OUT=x.wk3",
                       "--encoding", "CP437", "--engine=lib.so", "in.csv", "OUT"});
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.delimiter, ';');
    EXPECT_FALSE(o.header);
    EXPECT_TRUE(o.nulls);
    EXPECT_FALSE(o.count);
    // -o and --option add to one list, in the order given.
    EXPECT_EQ(o.host_options, (Assignments{{"A", "1"}, {"B", "2"}}));
    // The type letter is put in upper case, c becoming C, while the format name below stays as
    // typed.
    EXPECT_EQ(o.types, (Assignments{{"X", "C"}}));
    EXPECT_EQ(o.formats, (Assignments{{"D", "date"}}));
    EXPECT_EQ(o.filerefs, (Assignments{{"OUT", "x.wk3"}}));
    EXPECT_EQ(o.encoding, "CP437");
    EXPECT_EQ(o.engine, "lib.so");
    EXPECT_EQ(o.input, "in.csv");
    EXPECT_EQ(o.output, "OUT");
}

TEST(Options, Defaults) {
    Options o = parse_options({"-"});
    EXPECT_EQ(o.input, "-");
    // Output and encoding are unset when not given, which differs from being empty.
    EXPECT_FALSE(o.output);
    EXPECT_TRUE(o.header);
    EXPECT_TRUE(o.count);
    EXPECT_FALSE(o.nulls);
    EXPECT_EQ(o.delimiter, ',');
    EXPECT_FALSE(o.encoding);
}

TEST(Options, TabDelimiterAndAttachedShortValue) {
    EXPECT_EQ(parse_options({"-dtab", "a"}).delimiter, '\t');
    // The argument is two characters, a backslash and a t, as a shell passes it on unquoted by C++
    // rules; it means a tab, just like the word tab.
    EXPECT_EQ(parse_options({"-d", "\\t", "a"}).delimiter, '\t');
    EXPECT_EQ(parse_options({"-oSS_MISS=NULLS", "a"}).host_options,
              (Assignments{{"SS_MISS", "NULLS"}}));
}

TEST(Options, HelpVersionAndDataSetNeedNoInput) {
    EXPECT_TRUE(parse_options({"--help"}).help);
    EXPECT_TRUE(parse_options({"--version"}).version);
    EXPECT_EQ(parse_options({"--dataset", "d.json"}).dataset, "d.json");
    // After -- an argument is no longer read as an option, so a file may be called -q.
    EXPECT_EQ(parse_options({"--", "-q"}).input, "-q");
}

TEST(Options, Misuse) {
    // Covers a missing input or value, too many names, a delimiter that is not one character or is
    // the quote, an assignment without =, unknown types and formats, and a value given to a flag.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a", "b", "c"},
        {"--bogus", "a"},
        {"-d"},
        {"-d", "ab", "a"},
        {"-d", "\"", "a"},
        {"-o", "NOVALUE", "a"},
        {"--type", "X=D", "a"},
        {"--format", "X=nope", "a"},
        {"--dataset", "d.json", "extra"},
        {"--nulls=1", "a"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_THROW(parse_options(args), UsageError) << shown;
    }
}

TEST(Options, HelpNamesEveryOption) {
    std::string help = help_text();
    // This list is written by hand, so a new option is checked only once it is added here.
    for (const char* o :
         {"--help", "--version", "-q", "--delimiter", "--no-header", "--nulls", "-o", "--no-count",
          "--type", "--format", "--fileref", "--encoding", "--engine", "--dataset", "//TRANSLIT"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

}  // namespace
}  // namespace wk3export
