// The dialect step on samples alone: what each rule decides, and that the
// default is kept wherever it reads the records as it did before.
#include <gtest/gtest.h>

#include "tools/wk3export/input/dialect_sniffer.h"

namespace wk3export {
namespace sniffer_cases {
namespace {

struct Case {
    const char* name;
    std::string sample;
    DialectGiven given;
    char delimiter;
    bool found;
    bool decimal_comma;
    int lines_above;
    RowNames row_names;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

DialectGiven given_delimiter(char d) {
    DialectGiven g;
    g.delimiter = d;
    g.delimiter_given = true;
    return g;
}

DialectGiven ragged() {
    DialectGiven g;
    g.ragged = true;
    return g;
}

DialectGiven no_header() {
    DialectGiven g;
    g.header = false;
    return g;
}

DialectGiven skip(std::size_t n) {
    DialectGiven g;
    g.skip = n;
    return g;
}

class Sniffer : public testing::TestWithParam<Case> {};

TEST_P(Sniffer, DecidesWhatTheCommandLineLeavesOpen) {
    const Case& c = GetParam();
    const Dialect d = sniff_dialect(c.sample, true, c.given);
    EXPECT_EQ(d.ambiguous[0], 0);
    EXPECT_EQ(d.delimiter, c.delimiter);
    EXPECT_EQ(d.delimiter_found, c.found);
    EXPECT_EQ(d.decimal_comma_found, c.decimal_comma);
    EXPECT_EQ(d.preamble.lines, c.lines_above);
    EXPECT_EQ(d.row_names, c.row_names);
}

constexpr auto none = RowNames::none;

INSTANTIATE_TEST_SUITE_P(
    Rules, Sniffer,
    testing::Values(
        Case{"comma_as_before", "a,b\n1,2\n", {}, ',', false, false, 0, none},
        Case{"quoted_delimiters_count_once",
             "a;b\n\"1;2\";3\n\"4;5\";6\n",
             {},
             ';',
             true,
             false,
             0,
             none},
        Case{"blank_over_quoted_values_numbers_and_na",
             "\"x\" \"y\"\n\"a b\" 1\n\"c\" NA\n",
             {},
             ' ',
             true,
             false,
             0,
             none},
        Case{"a_quoted_line_break", "a|b\n\"x\ny\"|1\n", {}, '|', true, false, 0, none},
        Case{"given_delimiter_wins", "a|b\n1|2\n", given_delimiter(','), ',', false, false, 0,
             none},
        Case{"a_header_alone_stays_one_column", "a|b\n", {}, ',', false, false, 0, none},
        Case{"no_header_one_column_stays", "x y\nz w\n", no_header(), ',', false, false, 0, none},
        Case{"ragged_rows_read_as_before", "a,b,c\n1,2\n3\n", ragged(), ',', false, false, 0, none},
        Case{"ragged_takes_no_row_names", "a;b\nx;1;2\ny;3;4\n", ragged(), ',', false, false, 0,
             none},
        Case{"semicolon_with_points_keeps_them", "a;b\n1.5;2,5\n", {}, ';', true, false, 0, none},
        Case{"tab_file_named_so_keeps_tab", "a\tb\n1\t2\n",
             [] {
                 DialectGiven g;
                 g.delimiter = '\t';
                 return g;
             }(),
             '\t', false, false, 0, none},
        Case{"skip_given", "junk;x\na,b\n1,2\n", skip(1), ',', false, false, 1, none},
        Case{"row_names_counting",
             "a,b\n1,x,2\n2,y,3\n",
             {},
             ',',
             false,
             false,
             0,
             RowNames::short_header},
        // "Smith, John" is a value holding the delimiter, not a row name.
        Case{"unquoted_names_are_no_row_names",
             "name,n\nSmith, John,3\nDoe, Jane,4\n",
             {},
             ',',
             false,
             false,
             0,
             none},
        Case{"repeated_first_fields_are_no_row_names",
             "a\tb\nx\t1\t2\nx\t3\t4\n",
             {},
             ',',
             false,
             false,
             0,
             none},
        // The lines skipped are lines of the file, the blank one too.
        Case{"a_title_and_a_blank_line",
             "Sales 2024\n\nregion,q1\nnorth,1\n",
             {},
             ',',
             false,
             false,
             2,
             none}));

TEST(Sniffer, SaysTwoDelimitersThatReadAlike) {
    const Dialect d = sniff_dialect("a;b|c\n1;2|3\n", true, {});
    EXPECT_EQ(d.ambiguous[0], ';');
    EXPECT_EQ(d.ambiguous[1], '|');
}

// A sample cut inside a quoted field is read to the last line break outside
// quotes: the cut record neither faults nor counts.
TEST(Sniffer, ReadsACutSampleToItsLastWholeRecord) {
    std::string sample = "a|b\n";
    while (sample.size() < dialect_sample_bytes - 10) sample += "1|2\n";
    sample += "3|\"open\nstill";
    const Dialect d = sniff_dialect(sample, false, {});
    EXPECT_EQ(d.delimiter, '|');
    EXPECT_TRUE(d.delimiter_found);
}

TEST(Sniffer, SaysWhereSkippedLinesEndBeyondTheSample) {
    std::string sample;
    while (sample.size() < dialect_sample_bytes) sample += "# note\n";
    DialectGiven g;
    g.comment = '#';
    EXPECT_TRUE(sniff_dialect(sample, false, g).preamble_past_sample);
    EXPECT_FALSE(sniff_dialect(sample + "a,b\n", true, g).preamble_past_sample);
}

TEST(Sniffer, SaysWhatItFound) {
    Dialect d;
    EXPECT_EQ(dialect_said(d), "");
    d.delimiter = ';';
    d.delimiter_found = true;
    d.decimal_comma_found = true;
    d.preamble.lines = 1;
    d.row_names = RowNames::unnamed;
    EXPECT_EQ(dialect_said(d),
              "delimiter ';' (found), decimal comma (found), 1 line skipped above the header, row "
              "names in column 1 (its name is empty)");
}

}  // namespace
}  // namespace sniffer_cases
}  // namespace wk3export
