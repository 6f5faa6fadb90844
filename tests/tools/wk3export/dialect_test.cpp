// The dialects real tools write, each a small fixture in the shape the tool
// gives it (sqlite3 3.40's output modes as written by it, R's write.csv,
// write.csv2 and write.table, pandas' to_csv, the spreadsheet exports):
// what the dialect step says it found, and every cell as wk3dump and
// Gnumeric's ssconvert read back; and the refusals that name the option.
#include <gtest/gtest.h>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"

namespace wk3export_test {
namespace dialect_cases {
namespace {

namespace fs = std::filesystem;

const std::string tool = WK3EXPORT_EXECUTABLE;
const std::string engine = ENGINE_LIBRARY;

using Rows = std::vector<std::vector<std::string>>;

Rows rows_of(const std::string& csv) {
    wk3export::MemorySource source(csv);
    wk3export::CsvReader reader(source);
    Rows rows;
    while (const wk3export::Record* row = reader.next()) {
        rows.emplace_back();
        for (const auto& f : row->fields) rows.back().emplace_back(f.text);
    }
    return rows;
}

// ASCII text in UTF-16 units without a byte-order mark, as R's
// fileEncoding = "UTF-16LE" writes it.
std::string utf16(const std::string& ascii, bool little) {
    std::string out;
    for (char c : ascii) {
        if (!little) out += '\0';
        out += c;
        if (little) out += '\0';
    }
    return out;
}

struct Dialect {
    const char* name;
    const char* file;
    std::string bytes;
    std::vector<std::string> options;
    const char* said;      // the line before the column summary, after "FILE: "; null for none
    const char* cells;     // as wk3dump --cells shows them
    const char* gnumeric;  // as ssconvert shows them; null: as cells
};

void PrintTo(const Dialect& d, std::ostream* os) { *os << d.name; }

class Dialects : public ScratchTest, public testing::WithParamInterface<Dialect> {};

TEST_P(Dialects, AreFoundSaidAndReadCellForCell) {
    const Dialect& d = GetParam();
    write_file(path(d.file), d.bytes);
    std::vector<std::string> args = {"--engine", engine};
    args.insert(args.end(), d.options.begin(), d.options.end());
    args.insert(args.end(), {d.file, "out"});
    const ToolResult r = run(tool, args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said;  // the lines that are no column's
    for (std::size_t at = 0; at < r.err.size();) {
        const std::size_t end = r.err.find('\n', at);
        const std::string line = r.err.substr(at, end - at);
        if (line.rfind(std::string(d.file) + ": column ", 0) != 0) said += line + "\n";
        at = end == std::string::npos ? r.err.size() : end + 1;
    }
    EXPECT_EQ(said, d.said ? std::string(d.file) + ": " + d.said + "\n" : "");
    const ToolResult cells = run(WK3DUMP_EXECUTABLE, {"--cells", "out.WK3"});
    ASSERT_EQ(cells.exit_code, 0) << cells.err;
    EXPECT_EQ(cells.out, d.cells);
    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(
        gnumeric_rows("out.WK3", {"-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve"}),
        rows_of(d.gnumeric ? d.gnumeric : d.cells));
}

const char* const penguins_cells =
    "sample,island,mass,day\n"
    "1,Torgersen,3750,2007-11-11\n"
    "2,Biscoe,3800,2007-11-12\n"
    "3,\"Dream, East\",,2007-11-16\n";
const char* const penguins_gnumeric =
    "sample,island,mass,day\n"
    "1,Torgersen,3750,11-Nov-07\n"
    "2,Biscoe,3800,12-Nov-07\n"
    "3,\"Dream, East\",,16-Nov-07\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Dialects,
    testing::Values(
        // sqlite3 -header db "select * from p", its default list mode.
        Dialect{"sqlite3_list_mode",
                "p.txt",
                "sample|island|mass|day\n1|Torgersen|3750|2007-11-11\n2|Biscoe|3800|2007-11-12\n"
                "3|Dream, East||2007-11-16\n",
                {},
                "delimiter '|' (found)",
                penguins_cells,
                penguins_gnumeric},
        Dialect{"sqlite3_tabs_mode",
                "p.txt",
                "sample\tisland\tmass\tday\n1\tTorgersen\t3750\t2007-11-11\n2\tBiscoe\t3800\t"
                "2007-11-12\n3\tDream, East\t\t2007-11-16\n",
                {},
                "delimiter tab (found)",
                penguins_cells,
                penguins_gnumeric},
        Dialect{"sqlite3_separator_semicolon",
                "p.txt",
                "sample;island;mass;day\n1;Torgersen;3750;2007-11-11\n2;Biscoe;3800;2007-11-12\n"
                "3;Dream, East;;2007-11-16\n",
                {},
                "delimiter ';' (found)",
                penguins_cells,
                penguins_gnumeric},
        // sqlite3 -csv -header: the default read it before and still does.
        Dialect{"sqlite3_csv_mode",
                "p.csv",
                "sample,island,mass,day\n1,Torgersen,3750,2007-11-11\n2,Biscoe,3800,2007-11-12\n"
                "3,\"Dream, East\",,2007-11-16\n",
                {},
                nullptr,
                penguins_cells,
                penguins_gnumeric},
        // The delimiter given wins: one column, as before.
        Dialect{"sqlite3_list_mode_with_the_comma_given",
                "p.txt",
                "a|b\n1|2\n",
                {"-d", ","},
                nullptr,
                "a|b\n1|2\n",
                nullptr},
        // write.table(women, quote = FALSE, row.names = FALSE)
        Dialect{"r_write_table_unquoted",
                "women.txt",
                "height weight\n58 115\n59 117\n",
                {},
                "delimiter ' ' (found)",
                "height,weight\n58,115\n59,117\n",
                nullptr},
        // write.table(women): blank-separated, quoted, row names under a
        // header one name short.
        Dialect{"r_write_table_default",
                "women.txt",
                "\"height\" \"weight\"\n\"1\" 58 115\n\"2\" 59 117\n",
                {},
                "delimiter ' ' (found), row names in column 1 (the header is one name "
                "short)",
                ",height,weight\n1,58,115\n2,59,117\n",
                nullptr},
        // write.table(USArrests, sep = "\t", quote = FALSE)
        Dialect{"r_write_table_tsv_with_row_names",
                "arrests.tsv",
                "Murder\tAssault\tUrbanPop\nAlabama\t13.2\t236\t58\nAlaska\t10\t263\t48\n",
                {},
                "row names in column 1 (the header is one name short)",
                ",Murder,Assault,UrbanPop\nAlabama,13.2,236,58\nAlaska,10,263,48\n",
                nullptr},
        Dialect{"r_row_names_renamed",
                "arrests.tsv",
                "Murder\tAssault\nAlabama\t13.2\t236\nAlaska\t10\t263\n",
                {"--rename", "1=state"},
                "row names in column 1 (the header is one name short)",
                "state,Murder,Assault\nAlabama,13.2,236\nAlaska,10,263\n",
                nullptr},
        // write.csv(mtcars): the row names' column has an empty name.
        Dialect{"r_write_csv_with_row_names",
                "cars.csv",
                "\"\",\"mpg\",\"cyl\"\n\"Mazda RX4\",21,6\n\"Datsun 710\",22.8,4\n",
                {},
                "row names in column 1 (its name is empty)",
                ",mpg,cyl\nMazda RX4,21,6\nDatsun 710,22.8,4\n",
                nullptr},
        // write.csv(penguins, row.names = FALSE): R's missing value unquoted
        // among quoted strings is missing; a quoted "NA" is the text.
        Dialect{"r_write_csv_unquoted_na_in_text",
                "x.csv",
                "\"name\",\"sex\",\"n\"\n\"Adelie\",\"male\",1\n\"Gentoo\",NA,2\n"
                "\"Chinstrap\",\"NA\",3\n",
                {},
                nullptr,
                "name,sex,n\nAdelie,male,1\nGentoo,,2\nChinstrap,NA,3\n",
                nullptr},
        // Unquoted values all: "NA" is the text it was before.
        Dialect{"unquoted_na_in_an_unquoted_text_column",
                "x.csv",
                "name,sex\nAdelie,male\nGentoo,NA\n",
                {},
                nullptr,
                "name,sex\nAdelie,male\nGentoo,NA\n",
                nullptr},
        // write.csv2(co2): ';' and decimal commas.
        Dialect{"r_write_csv2",
                "co2.csv",
                "\"\";\"year\";\"co2\"\n\"1\";1959;315,42\n\"2\";1960;316,91\n",
                {},
                "delimiter ';' (found), decimal comma (found), row names in column 1 (its "
                "name is empty)",
                ",year,co2\n1,1959,315.42\n2,1960,316.91\n",
                nullptr},
        // write.table(x, sep = ";", row.names = FALSE): a point decimal stays.
        Dialect{"r_write_table_semicolon",
                "x.csv",
                "\"state\";\"murder\"\n\"Alabama\";13.2\n\"Alaska\";10\n",
                {},
                "delimiter ';' (found)",
                "state,murder\nAlabama,13.2\nAlaska,10\n",
                nullptr},
        // write.csv(x, fileEncoding = "UTF-16LE"): no byte-order mark.
        Dialect{"r_utf16le_without_a_mark",
                "x.csv",
                utf16("\"\",\"a\"\n\"1\",2\n\"2\",3\n", true),
                {},
                "UTF-16LE by its NUL bytes (no byte-order mark), row names in column 1 "
                "(its "
                "name is empty)",
                ",a\n1,2\n2,3\n",
                nullptr},
        Dialect{"utf16be_tabs_without_a_mark",
                "x.txt",
                utf16("a\tb\n1\t2\n", false),
                {},
                "UTF-16BE by its NUL bytes (no byte-order mark), delimiter tab (found)",
                "a,b\n1,2\n",
                nullptr},
        // to_csv(sep=";", decimal=",", index=False)
        Dialect{"pandas_semicolon_decimal_comma",
                "x.csv",
                "item;weight\nbolt;0,25\nnut;1,5\n",
                {},
                "delimiter ';' (found), decimal comma (found)",
                "item,weight\nbolt,0.25\nnut,1.5\n",
                nullptr},
        // to_csv(date_format="%d/%m/%Y %H:%M"): the index's empty name, and
        // day-first datetimes read with the order the hint names.
        Dialect{"pandas_index_and_day_first_datetimes",
                "x.csv",
                ",when\n0,31/12/2024 13:45\n1,01/02/2024 08:00\n",
                {"--date-order", "DMY"},
                "row names in column 1 (its name is empty)",
                ",when\n0,2024-12-31 13:45:00\n1,2024-02-01 08:00:00\n",
                ",when\n0,31-Dec-24\n1,1-Feb-24\n"},
        // A spreadsheet's export with ';' and quoting always.
        Dialect{"spreadsheet_semicolon_quoted_always",
                "x.csv",
                "\"name\";\"n\"\n\"a\";\"1,5\"\n\"b\";\"2,25\"\n",
                {},
                "delimiter ';' (found), decimal comma (found)",
                "name,n\na,1.5\nb,2.25\n",
                nullptr},
        Dialect{"spreadsheet_semicolon_unquoted",
                "x.csv",
                "name;price\nTee;1,99\nKaffee;12,50\n",
                {},
                "delimiter ';' (found), decimal comma (found)",
                "name,price\nTee,1.99\nKaffee,12.5\n",
                nullptr},
        // -d given: its numbers are not looked at for a decimal comma.
        Dialect{"semicolon_given_keeps_commas_as_text",
                "x.csv",
                "name;price\nTee;1,99\n",
                {"-d", ";"},
                nullptr,
                "name,price\nTee,\"1,99\"\n",
                nullptr},
        Dialect{"spreadsheet_pipe",
                "x.txt",
                "name|n|note\na|1|x, y\nb|2|z\n",
                {},
                "delimiter '|' (found)",
                "name,n,note\na,1,\"x, y\"\nb,2,z\n",
                nullptr},
        // A data set with its source above the header, as matplotlib's.
        Dialect{"comment_lines_above_the_header",
                "x.csv",
                "# Data source: https://example.org/data\n# Columns: year, value\nyear,value\n"
                "2001,1.5\n2002,2.5\n",
                {},
                "2 lines skipped above the header",
                "year,value\n2001,1.5\n2002,2.5\n",
                nullptr},
        Dialect{"title_line_above_the_header",
                "x.csv",
                "Quarterly sales\nregion,q1\nnorth,1\nsouth,3\n",
                {},
                "1 line skipped above the header",
                "region,q1\nnorth,1\nsouth,3\n",
                nullptr},
        Dialect{"skip_given",
                "x.csv",
                "made by x, y and z\nregion,q1\nnorth,1\n",
                {"--skip", "1"},
                "1 line skipped above the header",
                "region,q1\nnorth,1\n",
                nullptr},
        Dialect{"comment_given",
                "x.csv",
                ";; a,b,c\nregion,q1\nnorth,1\n",
                {"--comment", ";"},
                "1 line skipped above the header",
                "region,q1\nnorth,1\n",
                nullptr},
        // What read as one column before still does: words and addresses
        // apart by blanks are no blank-separated table.
        Dialect{"one_column_of_words",
                "x.csv",
                "full name\nJohn Smith\nJane Doe\n",
                {},
                nullptr,
                "full name\nJohn Smith\nJane Doe\n",
                nullptr},
        Dialect{"one_column_of_addresses",
                "x.csv",
                "address\n12 High St\n14 Low Rd\n",
                {},
                nullptr,
                "address\n12 High St\n14 Low Rd\n",
                nullptr},
        // A header starting with '#' is a header where the rows fit it.
        Dialect{"hash_header",
                "x.csv",
                "#id,name\n1,a\n2,b\n",
                {},
                nullptr,
                "#id,name\n1,a\n2,b\n",
                nullptr}));

struct Refusal {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    const char* message;  // the line on standard error
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class DialectRefusals : public ScratchTest, public testing::WithParamInterface<Refusal> {};

TEST_P(DialectRefusals, NameTheOptionThatReadsTheFile) {
    const Refusal& f = GetParam();
    write_file(path("in.csv"), f.bytes);
    std::vector<std::string> args = {"--engine", engine};
    args.insert(args.end(), f.options.begin(), f.options.end());
    args.insert(args.end(), {"in.csv", "out"});
    const ToolResult r = run(tool, args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, std::string(f.message) + "\n");
    EXPECT_FALSE(fs::exists(path("out.WK3")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialectRefusals,
    testing::Values(
        Refusal{
            "two_delimiters_alike",
            "a;b|c\n1;2|3\n",
            {},
            "in.csv: the first records read alike with the delimiter ';' and with '|': give -d ';' "
            "or -d '|'"},
        // The advice is the delimiter's, not --fix-names, which would leave
        // one column.
        Refusal{
            "long_one_name_holding_a_pipe",
            "sample_identifier|island_name_of_the_penguin|body_mass_g|day\n1|x|2\n",
            {},
            "in.csv:1: field 1 (sample_identifier|island_name_of_the_penguin|body_mass_g|day): the "
            "column name is longer than 40 bytes: shorten it (--rename 1=NEW), or give -d "
            "'|' if that is the delimiter"},
        Refusal{
            "quoted_semicolon_rows_of_other_widths",
            "\"a\";\"b\"\n\"1\";\"2\";\"3\"\n",
            {},
            "in.csv:1: field 1: unexpected text after a closing quote: give -d ';' if that is the "
            "delimiter"},
        Refusal{
            "nul_bytes_of_no_unicode_pattern",
            std::string("a,b\n1,\0\n", 8),
            {},
            "in.csv:2: field 2 (b): NUL byte in the input: give --input-encoding with the file's "
            "encoding if it is UTF-16 or UTF-32 (UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE)"},
        Refusal{"day_first_datetimes_formatted",
                "when\n31/12/2024 13:45\n",
                {"--format", "when=datetime"},
                "wk3export: --format when=datetime: the column is text (because of '31/12/2024 "
                "13:45' on "
                "line 2), and a format applies to numbers, dates and times: give --date-order "
                "DMY to read its dates"}));

}  // namespace
}  // namespace dialect_cases
}  // namespace wk3export_test
