#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/cli/option_table.h"

#include <sstream>

#include <gtest/gtest.h>

#include "core/command_line/help_layout.h"

namespace wk3export {
namespace {

// Command lines parse_options refuses, each with its message.
struct Refusal {
    // The arguments without the program's name, as parse_options takes them.
    std::vector<std::string> args;
    std::string message;
};

// Taking the array by reference lets the compiler deduce the number of rows, so no caller has to
// pass it.
template <std::size_t n>
void expect_refusals(const Refusal (&refusals)[n]) {
    for (const Refusal& r : refusals) {
        try {
            parse_options(r.args);
            // Reached only when parse_options accepted the line. An exception of another type is
            // not caught here and fails the whole test.
            ADD_FAILURE() << r.message;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
    }
}

TEST(Options, EveryOption) {
    // Mixes the spellings a value can have: the next argument, or attached with =. Only the first
    // = after the name separates it, so --host-option=B=2 assigns 2 to B.
    Options o = parse_options({"-q", "-d", ";", "--no-names-row", "--na", "--host-option", "A=1",
                               "--host-option=B=2", "--no-count", "--type", "X=c",
                               "--format=D=date", "--fileref", "OUT=x.wk3", "--encoding", "CP437",
                               "--engine=lib.so", "in.csv", "OUT"});
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.delimiter, ';');
    // --no-names-row affects the worksheet alone: the input's first line is still read as a
    // header.
    EXPECT_TRUE(o.input_header);
    EXPECT_FALSE(o.names_row);
    EXPECT_TRUE(o.na);
    EXPECT_FALSE(o.announce_rows);
    EXPECT_EQ(o.host_options, (Assignments{{"A", "1"}, {"B", "2"}}));
    // The type was typed in lower case and is stored as C.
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
    // With no second operand the output stays unset; parse_options makes up no name.
    EXPECT_FALSE(o.output);
    EXPECT_TRUE(o.input_header);
    EXPECT_TRUE(o.names_row);
    EXPECT_TRUE(o.announce_rows);
    EXPECT_FALSE(o.na);
    EXPECT_EQ(o.delimiter, ',');
    EXPECT_FALSE(o.encoding);
}

// The output by option or operand, in every spelling.
TEST(Options, OutputByOptionOrOperand) {
    // The option may stand before or after the input, and -oout carries its value attached.
    const std::vector<std::vector<std::string>> spellings = {
        {"in.csv", "out"},          {"-o", "out", "in.csv"}, {"in.csv", "--output", "out"},
        {"--output=out", "in.csv"}, {"-oout", "in.csv"},
    };
    for (const auto& args : spellings) {
        Options o = parse_options(args);
        EXPECT_EQ(o.input, "in.csv") << args[0];
        EXPECT_EQ(o.output, "out") << args[0];
    }
}

// --no-header says the input has none, so the worksheet has no names row either.
TEST(Options, NoHeaderMeansTheInputHasNone) {
    Options o = parse_options({"--no-header", "in.csv"});
    EXPECT_FALSE(o.input_header);
    EXPECT_FALSE(o.names_row);
}

TEST(Options, SplitAndMaxRows) {
    Options o = parse_options({"--split", "--max-rows", "20000", "in.csv", "big"});
    EXPECT_TRUE(o.split);
    EXPECT_EQ(o.row_limit, 20000u);
    // A limit of 0 is a value that was given, distinct from the unset limit checked below.
    EXPECT_EQ(parse_options({"--max-rows=0", "in.csv"}).row_limit, 0u);
    EXPECT_FALSE(parse_options({"in.csv"}).split);
    EXPECT_FALSE(parse_options({"in.csv"}).row_limit);
    // As the second operand, - is kept as typed and not taken for an option.
    EXPECT_EQ(parse_options({"in.csv", "-"}).output, "-");
}

TEST(Options, TabDelimiterAndAttachedShortValue) {
    // The word tab and the two characters \t both stand for a tab; the C++ literal "\\t" is a
    // backslash and a t.
    EXPECT_EQ(parse_options({"-dtab", "a"}).delimiter, '\t');
    EXPECT_EQ(parse_options({"-d", "\\t", "a"}).delimiter, '\t');
    EXPECT_EQ(parse_options({"-d;", "a"}).delimiter, ';');
}

TEST(Options, LocaleAndTolerance) {
    // The order is read in either case: dmy here, MDY and YMD below.
    Options o = parse_options({"--decimal-comma", "--date-order", "dmy", "--ragged",
                               "--input-encoding=CP1252", "in.csv"});
    EXPECT_EQ(o.decimal, DecimalSeparator::comma);
    EXPECT_EQ(o.date_order, DateOrder::dmy);
    EXPECT_TRUE(o.ragged);
    EXPECT_EQ(o.input_encoding, "CP1252");
    EXPECT_EQ(parse_options({"--date-order=MDY", "a"}).date_order, DateOrder::mdy);
    EXPECT_EQ(parse_options({"--date-order", "YMD", "a"}).date_order, DateOrder::ymd);
    Options d = parse_options({"a"});
    EXPECT_EQ(d.decimal, DecimalSeparator::point);
    EXPECT_EQ(d.date_order, DateOrder::ymd);
    EXPECT_FALSE(d.ragged);
    EXPECT_FALSE(d.input_encoding);
}

// Without -d the file's name and --decimal-comma choose; -d always wins.
TEST(Options, DelimiterFromTheNameAndTheLocale) {
    struct Case {
        std::vector<std::string> args;
        char delimiter;
        bool given;
    };
    // Only the last extension counts, in any case, so a.tsv.csv is a comma file and A.TAB a tab
    // file. With --decimal-comma the default becomes a semicolon, since the comma is used in
    // numbers, but a tab file keeps its tab.
    const Case cases[] = {
        {{"a.csv"}, ',', false},
        {{"a.tsv"}, '\t', false},
        {{"dir.x/A.TAB"}, '\t', false},
        {{"a.tsv.csv"}, ',', false},
        {{"--decimal-comma", "a.csv"}, ';', false},
        {{"--decimal-comma", "a.tsv"}, '\t', false},
        {{"-d", ",", "a.tsv"}, ',', true},
        {{"--decimal-comma", "-d", "|", "a.csv"}, '|', true},
        {{"-d", ",", "--decimal-comma", "-"}, ',', true},
    };
    for (const Case& c : cases) {
        Options o = parse_options(c.args);
        EXPECT_EQ(o.delimiter, c.delimiter) << c.args.back();
        // A -d that names the default comma still counts as given, so the flag cannot be derived
        // from the delimiter's value.
        EXPECT_EQ(o.delimiter_given, c.given) << c.args.back();
    }
}

TEST(Options, ColumnsAndNamesAsTyped) {
    Options o = parse_options({"--columns", "b,1-3", "--columns=x", "--rename", "a=b=c", "--rename",
                               "2=z", "--fix-names", "in.csv"});
    // Repeated options add to the list, and "b,1-3" stays one string: the parser does not split it
    // or look up columns.
    EXPECT_EQ(o.columns, (std::vector<std::string>{"b,1-3", "x"}));
    // Split at the first =, so a new name may itself contain one: a=b=c renames a to b=c.
    EXPECT_EQ(o.renames, (Assignments{{"a", "b=c"}, {"2", "z"}}));
    EXPECT_TRUE(o.fix_names);
    EXPECT_EQ(parse_options({"--exclude", "3-", "in.csv"}).excluded,
              std::vector<std::string>{"3-"});
}

TEST(Options, HelpVersionAndDataSetNeedNoInput) {
    EXPECT_TRUE(parse_options({"--help"}).help);
    EXPECT_TRUE(parse_options({"--version"}).version);
    // A data set takes the place of the input operand, so none is required.
    EXPECT_EQ(parse_options({"--dataset", "d.json"}).dataset, "d.json");
    // After -- an argument is an operand even when it looks like an option.
    EXPECT_EQ(parse_options({"--", "-q"}).input, "-q");
}

TEST(Options, Misuse) {
    // Only the exception is checked here, not its text. The lines include missing and unwanted
    // values, row counts that are negative, no number, empty or too large, --split to standard
    // output, and --dataset together with options that pick, rename or split columns and rows of
    // an input.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a", "b", "c"},
        {"--bogus", "a"},
        {"-d"},
        {"-d", "ab", "a"},
        {"-d", "\"", "a"},
        {"--host-option", "NOVALUE", "a"},
        {"-o"},
        {"-o", "x", "a", "y"},
        {"--option", "A=1", "a"},
        {"--nulls", "a"},
        {"--dataset", "d.json", "-o", "x"},
        {"--type", "X=D", "a"},
        {"--format", "X=nope", "a"},
        {"--dataset", "d.json", "extra"},
        {"--na=1", "a"},
        {"--date-order", "DM", "a"},
        {"--date-order"},
        {"--ragged=1", "a"},
        {"--decimal-comma=yes", "a"},
        {"--max-rows", "-1", "a"},
        {"--max-rows", "ten", "a"},
        {"--max-rows", "", "a"},
        {"--max-rows", "9999999999", "a"},
        {"--split", "a", "-"},
        {"--split", "--dataset", "d.json"},
        {"--max-rows", "5", "--dataset", "d.json"},
        {"--columns", "a", "--exclude", "b", "in.csv"},
        {"--rename", "a", "in.csv"},
        {"--columns", "a", "--dataset", "d.json"},
        {"--exclude", "a", "--dataset", "d.json"},
        {"--rename", "a=b", "--dataset", "d.json"},
        {"--fix-names", "--dataset", "d.json"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_THROW(parse_options(args), UsageError) << shown;
    }
}

TEST(Options, HelpNamesEveryOption) {
    const std::string help = help_text();
    for (const OptionEntry& spec : option_table()) {
        std::string line = spec.short_name ? std::string("  -") + spec.short_name + ", " : "      ";
        line += spec.name;
        if (spec.value_name) line += std::string(" ") + spec.value_name;
        EXPECT_NE(help.find("\n" + line + " "), std::string::npos) << line;
        EXPECT_EQ(find_option(spec.name), &spec);
        if (spec.short_name) {
            EXPECT_EQ(find_option(std::string("-") + spec.short_name), &spec);
        }
    }
    for (const char* o : {"//TRANSLIT", "UTC"}) EXPECT_NE(help.find(o), std::string::npos) << o;
}

// The help is laid out by code: a string with a line break of its own would
// start a line at the left margin, and one too long would overrun.
TEST(Options, HelpStringsAreParagraphsLaidOutWithinTheWidth) {
    for (const OptionEntry& spec : option_table())
        EXPECT_EQ(std::string(spec.help).find('\n'), std::string::npos) << spec.name;
    const std::string help = help_text();
    const std::string list = help.substr(help.find("\nOptions:\n"));
    std::istringstream lines(list.substr(0, list.find("\n\n", 1)));
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), command_line::help_width) << line;
}

// A flag takes no value, an option with a value needs one.
TEST(Options, TheTableSaysWhichOptionsTakeAValue) {
    for (const OptionEntry& spec : option_table()) {
        if (spec.value_name) {
            EXPECT_THROW(parse_options({"in.csv", spec.name}), UsageError) << spec.name;
        } else {
            EXPECT_THROW(parse_options({std::string(spec.name) + "=1", "in.csv"}), UsageError)
                << spec.name;
            EXPECT_NO_THROW(parse_options({spec.name, "in.csv"})) << spec.name;
        }
    }
}

TEST(Options, NewValueOptionsAreReadOrRefusedWithWhatWorks) {
    // The list given replaces the default markers rather than adding to them: - is now missing and
    // NA no longer is, while without the option NA is.
    Options o = parse_options({"--century-pivot", "1950", "--missing=-,''", "a"});
    EXPECT_EQ(o.century_pivot, 1950);
    // The pivot has to reach the date forms too, not only the field that stores it.
    EXPECT_EQ(o.date_forms().century_pivot, 1950);
    EXPECT_TRUE(o.markers().missing("-"));
    EXPECT_FALSE(o.markers().missing("NA"));
    EXPECT_TRUE(parse_options({"a"}).markers().missing("NA"));
    EXPECT_EQ(parse_options({"a"}).century_pivot, 1930);
    // Both 1899, one below the lowest pivot, and the two-digit 30 are refused. A marker may have
    // 64 bytes, so 65 is the shortest one that is too long.
    const Refusal refusals[] = {
        {{"--century-pivot", "1899", "a"},
         "--century-pivot 1899: the pivot is a year from 1900 to 2000, the first of the hundred "
         "two-digit years name"},
        {{"--century-pivot", "30", "a"},
         "--century-pivot 30: the pivot is a year from 1900 to 2000, the first of the hundred "
         "two-digit years name"},
        {{"--missing", std::string(65, 'x'), "a"},
         "--missing " + std::string(65, 'x') + ": a marker of more than 64 bytes: '" +
             std::string(65, 'x') + "'"},
        {{"--missing"}, "--missing needs a value"},
    };
    expect_refusals(refusals);
}

// A value that is one of a few words: the words in any case but the
// summary's, and a refusal that names them all.
TEST(Options, WordValuesAndTheirRefusals) {
    Options o = parse_options(
        {"--date-order", "dmy", "--type", "a=c", "--type=b=N", "--summary", "json", "in.csv"});
    EXPECT_EQ(o.date_order, DateOrder::dmy);
    EXPECT_EQ(o.types, (Assignments{{"a", "C"}, {"b", "N"}}));
    EXPECT_TRUE(o.summary_json);
    EXPECT_EQ(parse_options({"--date-order=Mdy", "in.csv"}).date_order, DateOrder::mdy);
    EXPECT_EQ(parse_options({"--date-order=YMD", "in.csv"}).date_order, DateOrder::ymd);
    EXPECT_FALSE(parse_options({"--summary=text", "in.csv"}).summary_json);
    const Refusal refusals[] = {
        {{"--summary", "JSON", "a"}, "--summary JSON: the summary is text or json"},
        {{"--date-order", "DM", "a"}, "--date-order DM: the order is DMY, MDY or YMD"},
        {{"--type", "a=NC", "a"}, "--type a=NC: the type is N or C"},
        {{"--type", "a=", "a"}, "--type a=: the type is N or C"},
    };
    expect_refusals(refusals);
}

TEST(Options, NoSyncIsAFlag) {
    // Syncing is on unless it is switched off, so the field has the opposite sense of the option.
    EXPECT_TRUE(parse_options({"in.csv"}).sync);
    EXPECT_FALSE(parse_options({"--no-sync", "in.csv"}).sync);
    EXPECT_THROW(parse_options({"--no-sync=1", "in.csv"}), UsageError);
    EXPECT_NE(help_text().find("--no-sync"), std::string::npos);
}

// -O makes every operand an input; without it two operands are INPUT OUTPUT,
// and an OUTPUT named like an input is taken for a mistyped batch.
TEST(Options, OperandsWithAndWithoutAnOutputDirectory) {
    // Three operands would be too many without -O; here all of them land in inputs and output
    // stays unset.
    Options batch = parse_options({"-O", "out", "-j", "8", "a.csv", "b.tsv", "c"});
    EXPECT_EQ(batch.output_dir, "out");
    EXPECT_EQ(batch.inputs, (std::vector<std::string>{"a.csv", "b.tsv", "c"}));
    EXPECT_EQ(batch.jobs, 8u);
    EXPECT_FALSE(batch.output);
    EXPECT_EQ(parse_options({"a.csv"}).jobs, 1u);
    // Only the extension of the last path component is compared with the input-like ones, so a
    // directory called csv or out.csv.d does not get an output refused.
    EXPECT_EQ(parse_options({"a.csv", "db.WK3"}).output, "db.WK3");
    EXPECT_EQ(parse_options({"a.csv", "csv/db"}).output, "csv/db");
    EXPECT_EQ(parse_options({"a.csv", "out.csv.d/db"}).output, "out.csv.d/db");

    // The same advice ends the refusals for an output that looks like an input and for too many
    // operands.
    const std::string several =
        "to convert several files give -O DIR (-O . for the current directory)";
    // The extension is compared in any case, as DB.CSV and db.Tsv show, and csv, tsv, tab and txt
    // all count. Standard input is refused with -O because each output's name comes from its
    // input's. For -j, 0 and 65 lie just outside the range of 1 to 64.
    const Refusal refusals[] = {
        {{"eu.csv", "db.csv"}, "the output db.csv is named like an input: " + several},
        {{"eu.csv", "DB.CSV"}, "the output DB.CSV is named like an input: " + several},
        {{"eu.csv", "sub/db.Tsv"}, "the output sub/db.Tsv is named like an input: " + several},
        {{"eu.csv", "db.tab"}, "the output db.tab is named like an input: " + several},
        {{"eu.csv", "notes.txt"}, "the output notes.txt is named like an input: " + several},
        {{"a", "b", "c"}, "too many operands: INPUT [OUTPUT]; " + several},
        {{"-O", "out", "-o", "x", "a"},
         "-o names the one output, -O DIR the directory of every output: give one of them"},
        {{"-O", "out", "a", "-"},
         "standard input has no name to make DIR/NAME.WK3 from: without -O give - OUTPUT"},
        {{"-O", "", "a"}, "--output-dir: the directory's name is empty"},
        {{"-O", "out"}, "no input file (see --help)"},
        {{"-O", "out", "--dataset", "d.json"}, "--dataset takes no other input or output"},
        {{"-j", "0", "-O", "out", "a"}, "--jobs 0: the number of files at once is 1 to 64"},
        {{"-j", "65", "-O", "out", "a"}, "--jobs 65: the number of files at once is 1 to 64"},
        {{"--jobs=x", "-O", "out", "a"}, "--jobs x: the number of files at once is 1 to 64"},
    };
    expect_refusals(refusals);
}

}  // namespace
}  // namespace wk3export
