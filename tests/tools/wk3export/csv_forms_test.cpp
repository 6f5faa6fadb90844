// The CSV files people really have, one small fixture per form: what each
// column becomes (its type in the summary, its worksheet format and width),
// the values of its cells read back by the project's reader and by
// Gnumeric's ssconvert; and the refusals, each with its whole message.
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "core/reading/wk3_reader.h"
#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/cell_kinds.h"
#include "tests/tools/wk3export/tool_run.h"
#include "wk3/record_types.h"

namespace wk3export_test {
namespace {

namespace fs = std::filesystem;

// ASCII text as UTF-16 or UTF-32, with its byte-order mark unless `mark` is false.
std::string unicode_units(const std::string& ascii, std::size_t unit, bool little,
                          bool mark = true) {
    // For "a" in units of two bytes the result is FF FE 61 00 when little and FE FF 00 61 when
    // not.
    std::string out;
    // Writes one character as one unit. That is enough for ASCII and the mark, which need no
    // surrogate pairs in UTF-16.
    auto add = [&](char32_t c) {
        for (std::size_t i = 0; i < unit; ++i) {
            // Little-endian puts the lowest eight bits first, so byte i is shifted by 8 * i.
            // Big-endian runs the other way: with a unit of 2, byte 0 takes shift 8 and byte 1
            // shift 0.
            const std::size_t shift = 8 * (little ? i : unit - 1 - i);
            // Most units hold zero bytes, so the text has to stay a std::string; passed on as a C
            // string it would end at the first of them.
            out += static_cast<char>((c >> shift) & 0xFF);
        }
    };
    // The mark goes through the same lambda as the text, so its bytes show both the unit size and
    // the order. The case that leaves it out has to name the encoding with --input-encoding.
    if (mark) add(0xFEFF);
    // Going through unsigned char keeps a byte above 0x7F from being widened as a negative number
    // where char is signed.
    for (char c : ascii) add(static_cast<unsigned char>(c));
    return out;
}

// Per output column: the format byte and the width the header gives it.
struct ColumnLook {
    // Compared as the raw byte. In the cases below dates and datetimes share 0x72, times have
    // 0x77, and text and plain numbers have 0x71, so this byte alone does not tell a column's
    // type.
    unsigned format;
    // Counted in characters of the worksheet, not bytes of the input: Zürich takes seven bytes in
    // UTF-8 and gives width 6.
    unsigned width;
};

// Gathers formats and widths in one pass over the records and joins them only at the end, so it
// does not matter whether the widths come before or after the formats.
std::vector<ColumnLook> column_looks(const std::vector<wk3dump::Record>& records) {
    // Each entry's index serves as its column number. This holds as long as the format entries
    // start at column 0 and run on without a gap.
    std::vector<ColumnLook> looks;
    // Holds only the columns that a width record lists; the others take the default width at the
    // end.
    std::map<unsigned, unsigned> widths;
    unsigned default_width = 0;
    for (const wk3dump::Record& r : records) {
        const auto& b = r.body;
        // at() throws on a body that is too short, so a malformed record fails the test instead of
        // being read past its end.
        if (r.type == wk3::record::default_width) default_width = b.at(4);
        // After four bytes the body is pairs of column and width: 0, 5, 2, 10 gives column 0 width
        // 5 and column 2 width 10. The bound at + 1 keeps the loop from reading half a pair.
        if (r.type == wk3::record::column_widths)
            for (std::size_t at = 4; at + 1 < b.size(); at += 2) widths[b[at]] = b[at + 1];
        // Format records of another kind are passed over. The entries differ in length, so the
        // loop has no step of its own and moves on in its body.
        if (r.type == wk3::record::format && b.at(1) == wk3::record::format_columns)
            for (std::size_t at = 4; at + 3 < b.size();) {
                // The high bit of an entry's fourth byte says that a fifth byte follows, holding
                // how many further columns look the same. A count of 2 there stands for three
                // columns, and without the bit the entry is for one.
                unsigned repeat = (b[at + 3] & 0x80) ? 1u + b.at(at + 4) : 1u;
                // The width is 0 for now and is filled in after the pass.
                for (unsigned i = 0; i < repeat; ++i) looks.push_back({b[at], 0});
                // The step has to test the same bit as the repeat above. A wrong step would read
                // the next entry from the middle of this one, and each one after it too.
                at += (b[at + 3] & 0x80) ? 5 : 4;
            }
    }
    for (unsigned k = 0; k < looks.size(); ++k)
        looks[k].width = widths.count(k) ? widths[k] : default_width;
    return looks;
}

struct CellWant {
    int row, column;
    wk3dump::Cell::Kind kind;
    // Read only for a number; the label cases put 0 here.
    double number;
    // Null for a number, which does not read it. A label must have a text, since a std::string
    // cannot be compared with a null pointer.
    const char* text;  // a label's bytes in the worksheet's code page
};

// One input with all that is expected of it. The cases fill the members by position, so a member
// added or moved here means changing each case below.
struct Form {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    // The ending matters: in.tsv is read as tab-separated with no option given, and in.txt is when
    // its first line has tabs and no comma, while a one-field header with a tab in in.csv is
    // refused.
    const char* file;
    // A hex escape takes in every hex digit that follows it, so a literal such as the pound sign's
    // bytes before a 5 is split in two; written as one, the 5 would become part of the escape.
    std::string csv;
    std::vector<std::string> options;
    // The list is complete and in order, with notes on the input and warnings before the columns.
    // Cases with -q leave it empty, which then demands that nothing is printed.
    std::vector<const char*> summary;  // the lines on standard error, after "FILE: "
    // Has to list each column of the worksheet, since the number of entries is compared as well.
    std::vector<ColumnLook> columns;
    std::vector<CellWant> cells;                     // some cells
    // Shows the effect of the format and not the value held: 0.03 appears as 3.0%, a negative
    // amount in parentheses, and 2^53 as 9.007E+15. A missing value is an empty string here.
    std::vector<std::vector<std::string>> gnumeric;  // every row as Gnumeric shows it
    // Counts the names row too, and leaves out missing values, which have no cell. Three columns
    // by four rows with three missing markers in number columns make 12 - 3 = 9. Under --na a
    // missing value does get a cell and is counted.
    std::size_t cell_count;
};

// GoogleTest finds this through the namespace of Form and prints the case's name in place of the
// object's bytes.
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class CsvForms : public ScratchTest, public testing::WithParamInterface<Form> {
protected:
    // The cells as Gnumeric shows them, in their display formats.
    std::vector<std::vector<std::string>> gnumeric_cells(const std::string& wk3) {
        // With format=preserve the export gives each cell as its format displays it, so a second
        // program checks the formats as well as the values.
        return gnumeric_rows(wk3, {"-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve"});
    }
};

TEST_P(CsvForms, GiveTheirTypesValuesAndFormats) {
    const Form& f = GetParam();
    write_file(path(f.file), f.csv);
    std::vector<std::string> args = {"--engine", engine};
    args.insert(args.end(), f.options.begin(), f.options.end());
    args.insert(args.end(), {f.file, "out"});
    ToolResult r = run(tool, args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string summary;
    for (const char* line : f.summary) summary += f.file + std::string(": ") + line + "\n";
    EXPECT_EQ(r.err, summary);

    std::vector<wk3dump::Record> records = wk3dump::read_file(path("out.WK3").string());
    std::vector<ColumnLook> looks = column_looks(records);
    ASSERT_EQ(looks.size(), f.columns.size());
    for (std::size_t k = 0; k < looks.size(); ++k) {
        EXPECT_EQ(looks[k].format, f.columns[k].format) << "column " << k;
        EXPECT_EQ(looks[k].width, f.columns[k].width) << "column " << k;
    }
    std::map<std::pair<int, int>, wk3dump::Cell> grid;
    for (const wk3dump::Cell& c : wk3dump::cells(records)) grid[{c.row, c.column}] = c;
    EXPECT_EQ(grid.size(), f.cell_count);
    for (const CellWant& want : f.cells) {
        auto it = grid.find({want.row, want.column});
        ASSERT_TRUE(it != grid.end()) << "row " << want.row << " column " << want.column;
        EXPECT_EQ(it->second.kind, want.kind) << "row " << want.row << " column " << want.column;
        if (want.kind == N) {
            EXPECT_NEAR(it->second.number, want.number, 1e-9)
                << "row " << want.row << " column " << want.column;
        } else {
            EXPECT_EQ(it->second.text, want.text)
                << "row " << want.row << " column " << want.column;
        }
    }
    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(gnumeric_cells("out.WK3"), f.gnumeric);
}

// Worksheet serials: days from 1899-12-31, counting the worksheet's 1900-02-29.
constexpr double serial_2024_05_07 = 45419;
// 238 days after 2024-05-07, which agrees with the constant above: 45419 + 238 = 45657.
constexpr double serial_2024_12_31 = 45657;
// A time is a moment of the host's first day.
constexpr double serial_1960_01_01 = 21916;

INSTANTIATE_TEST_SUITE_P(
    Table, CsvForms,
    testing::Values(
        Form{"leading_zeros_stay_text",
             "in.csv",
             "zip,n\n02134,0\n00501,0.5\n007,-0.25\n",
             {},
             {"column 1 (zip): text, width 5, because of '02134' on line 2 (a leading zero, as "
              "identifiers have: --type zip=N reads numbers)",
              "column 2 (n): number, width 8"},
             {{0x71, 5}, {0x71, 8}},
             {{1, 0, L, 0, "02134"}, {3, 0, L, 0, "007"}, {3, 1, N, -0.25, nullptr}},
             {{"zip", "n"},
              {"02134", "0"},
              {"00501", "0.5"},
              {"007",
               "\xE2\x88\x92"
               "0.25"}},
             8},
        Form{"percentages",
             "in.csv",
             "rate\n12.5%\n3%\n\n",
             {},
             {"column 1 (rate): percent, width 8"},
             {{0xB1, 8}},
             {{1, 0, N, 0.125, nullptr}, {2, 0, N, 0.03, nullptr}},
             {{"rate"}, {"12.5%"}, {"3.0%"}},
             3},
        Form{"currency",
             "in.csv",
             "amount\n\"$1,234.50\"\n-$5.00\n($5.00)\n",
             {},
             {"column 1 (amount): currency, width 8"},
             {{0xA2, 8}},
             {{1, 0, N, 1234.5, nullptr}, {2, 0, N, -5, nullptr}, {3, 0, N, -5, nullptr}},
             {{"amount"}, {"$1,234.50 "}, {"($5.00)"}, {"($5.00)"}},
             4},
        Form{"thousands_separators",
             "in.csv",
             "pop\n\"1,234,567\"\n12\n",
             {},
             {"column 1 (pop): number, width 8"},
             {{0xC0, 8}},
             {{1, 0, N, 1234567, nullptr}, {2, 0, N, 12, nullptr}},
             {{"pop"}, {"1,234,567"}, {"12"}},
             3},
        Form{"other_currency_symbols_stay_text",
             "in.csv",
             "price\n\xC2\xA3"
             "5\n",
             {},
             {"column 1 (price): text, width 5, because of '\xC2\xA3"
              "5' on line 2"},
             {{0x71, 5}},
             {{1, 0, L, 0,
               "\x9C"
               "5"}},
             {{"price"},
              {"\xC2\xA3"
               "5"}},
             2},
        Form{"other_currency_symbols_as_numbers_on_request",
             "in.csv",
             "price\n\xE2\x82\xAC"
             "5\n\"12,50 \xE2\x82\xAC\"\n",
             {"--type", "price=N", "--decimal-comma", "-d", ","},
             {"column 1 (price): number, width 8"},
             {{0x71, 8}},
             {{1, 0, N, 5, nullptr}, {2, 0, N, 12.5, nullptr}},
             {{"price"}, {"5"}, {"12.5"}},
             3},
        Form{
            "decimal_comma_and_day_month_year",
            "in.csv",
            "Name;Preis;Datum\nA;1,99;31.12.2024\nB;1.234,5;1.1.2024\n",
            {"--decimal-comma", "--date-order", "DMY"},
            {"column 1 (Name): text, width 4, because of 'A' on line 2",
             "column 2 (Preis): number, width 8", "column 3 (Datum): date, width 8"},
            {{0x71, 4}, {0xC2, 8}, {0x72, 8}},
            {{1, 1, N, 1.99, nullptr},
             {2, 1, N, 1234.5, nullptr},
             {1, 2, N, serial_2024_12_31, nullptr}},
            {{"Name", "Preis", "Datum"}, {"A", "1.99", "31-Dec-24"}, {"B", "1,234.50", "1-Jan-24"}},
            9},
        Form{"month_day_year",
             "in.csv",
             "d\n12/31/2024\n5/7/2024\n",
             {"--date-order", "mdy"},
             {"column 1 (d): date, width 8"},
             {{0x72, 8}},
             {{1, 0, N, serial_2024_12_31, nullptr}, {2, 0, N, serial_2024_05_07, nullptr}},
             {{"d"}, {"31-Dec-24"}, {"7-May-24"}},
             3},
        Form{"slash_dates_without_an_order_are_named",
             "in.csv",
             "d,e\n31/12/2024,01/02/2024\n1/2/2024,03/04/2024\n",
             {},
             {"column 1 (d): text, width 10, because of '31/12/2024' on line 2 (dates in "
              "day-month-year order: give --date-order DMY)",
              "column 2 (e): text, width 10, because of '01/02/2024' on line 2 (dates in "
              "day-month-year or month-day-year order: give --date-order DMY or MDY)"},
             {{0x71, 10}, {0x71, 10}},
             {{1, 0, L, 0, "31/12/2024"}},
             {{"d", "e"}, {"31/12/2024", "01/02/2024"}, {"1/2/2024", "03/04/2024"}},
             6},
        Form{"times_with_one_digit_hours_and_am_pm",
             "in.csv",
             "t\n5:30\n5:30 PM\n12:00 AM\n",
             {},
             {"column 1 (t): time, width 8"},
             {{0x77, 8}},
             {{1, 0, N, serial_1960_01_01 + 5.5 / 24, nullptr},
              {2, 0, N, serial_1960_01_01 + 17.5 / 24, nullptr},
              {3, 0, N, serial_1960_01_01, nullptr}},
             {{"t"}, {"5:30:00 AM"}, {"5:30:00 PM"}, {"12:00:00 AM"}},
             4},
        Form{"zoned_datetimes_in_utc",
             "in.csv",
             "ts\n2024-05-07T17:42:00Z\n2024-05-07T19:42:00+02:00\n2024-05-07 12:42-05\n",
             {},
             {"column 1 (ts): datetime, width 8"},
             {{0x72, 8}},
             {{1, 0, N, serial_2024_05_07 + 17.7 / 24, nullptr},
              {2, 0, N, serial_2024_05_07 + 17.7 / 24, nullptr},
              {3, 0, N, serial_2024_05_07 + 17.7 / 24, nullptr}},
             {{"ts"}, {"7-May-24"}, {"7-May-24"}, {"7-May-24"}},
             4},
        Form{"blank_lines_are_skipped",
             "in.csv",
             "a,b\n\n1,2\n\r\n\n3,4\n\n",
             {"-q"},
             {},
             {{0x71, 8}, {0x71, 8}},
             {{1, 0, N, 1, nullptr}, {2, 1, N, 4, nullptr}},
             {{"a", "b"}, {"1", "2"}, {"3", "4"}},
             6},
        Form{"ragged_rows_padded_on_request",
             "in.csv",
             "a,b,c\n1,2,3\n4\n5,6\n",
             {"--ragged"},
             {"warning: 2 short rows padded with missing values (the first on line 3)",
              "column 1 (a): number, width 8", "column 2 (b): number, width 8",
              "column 3 (c): number, width 8"},
             {{0x71, 8}, {0x71, 8}, {0x71, 8}},
             {{2, 0, N, 4, nullptr}, {3, 1, N, 6, nullptr}},
             {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "", ""}, {"5", "6", ""}},
             9},
        Form{"tab_separated_by_name",
             "in.tsv",
             "a\tb c\n1\tx,y\n",
             {"-q"},
             {},
             {{0x71, 8}, {0x71, 3}},
             {{1, 1, L, 0, "x,y"}},
             {{"a", "b c"}, {"1", "x,y"}},
             4},
        Form{"text_columns_as_wide_as_their_names",
             "in.csv",
             "description,n\nab,1\n",
             {},
             {"column 1 (description): text, width 11, because of 'ab' on line 2",
              "column 2 (n): number, width 8"},
             {{0x71, 11}, {0x71, 8}},
             {{1, 0, L, 0, "ab"}},
             {{"description", "n"}, {"ab", "1"}},
             4},
        Form{"without_a_names_row_the_values_decide_the_width",
             "in.csv",
             "description,n\nab,1\n",
             {"--no-names-row", "-q"},
             {},
             {{0x71, 2}, {0x71, 8}},
             {{0, 0, L, 0, "ab"}},
             {{"ab", "1"}},
             2},
        Form{"almost_dates_kept_as_text_on_request",
             "in.csv",
             "d\n2024-01-31\n2024-02-30\n",
             {"--type", "d=C"},
             {"column 1 (d): text, width 10"},
             {{0x71, 10}},
             {{2, 0, L, 0, "2024-02-30"}},
             {{"d"}, {"2024-01-31"}, {"2024-02-30"}},
             3},
        Form{"one_column_named_with_a_semicolon",
             "in.csv",
             "a;b\n1\n",
             {"-d", ",", "-q"},
             {},
             {{0x71, 8}},
             {{0, 0, L, 0, "a;b"}, {1, 0, N, 1, nullptr}},
             {{"a;b"}, {"1"}},
             2},
        Form{"latin1_input",
             "in.csv",
             "name\nZ\xFCrich\n",
             {"--input-encoding", "ISO-8859-1", "-q"},
             {},
             {{0x71, 6}},
             {{1, 0, L, 0, "Z\x81rich"}},
             {{"name"}, {"Z\xC3\xBCrich"}},
             2},
        Form{"cp1252_input",
             "in.csv",
             "name\ncaf\xE9\n",
             {"--input-encoding", "CP1252", "-q"},
             {},
             {{0x71, 4}},
             {{1, 0, L, 0, "caf\x82"}},
             {{"name"}, {"caf\xC3\xA9"}},
             2},
        Form{"exporters_missing_markers_in_numbers_and_values_in_text",
             "in.csv",
             "Ozone,Wind,country\n41,7.4,NA\nNA,8,US\nNULL,\\N,#N/A\n",
             {},
             {"column 1 (Ozone): number, width 8, 2 missing ('NA', 'NULL')",
              "column 2 (Wind): number, width 8, 1 missing ('\\N')",
              "column 3 (country): text, width 7, because of 'US' on line 3"},
             {{0x71, 8}, {0x71, 8}, {0x71, 7}},
             {{1, 0, N, 41, nullptr},
              {2, 1, N, 8, nullptr},
              {1, 2, L, 0, "NA"},
              {3, 2, L, 0, "#N/A"}},
             {{"Ozone", "Wind", "country"}, {"41", "7.4", "NA"}, {"", "8", "US"}, {"", "", "#N/A"}},
             9},
        Form{"missing_markers_as_na_cells",
             "in.csv",
             "x\n1\nNaN\n",
             {"--na", "-q"},
             {},
             {{0x71, 8}},
             {{1, 0, N, 1, nullptr}},
             {{"x"}, {"1"}, {"#N/A"}},
             3},
        Form{"a_missing_list_replaces_the_set_and_counts_in_text",
             "in.csv",
             "a,b\n1,x\n-,-\n2,NA\n",
             {"--missing", "-"},
             {"column 1 (a): number, width 8, 1 missing ('-')",
              "column 2 (b): text, width 2, 1 missing ('-'), because of 'x' on line 2"},
             {{0x71, 8}, {0x71, 2}},
             {{3, 0, N, 2, nullptr}, {3, 1, L, 0, "NA"}},
             {{"a", "b"}, {"1", "x"}, {"", ""}, {"2", "NA"}},
             6},
        Form{"no_missing_markers_but_the_empty_field",
             "in.csv",
             "a\n1\n\"\"\nNA\n",
             {"--missing", "none"},
             {"column 1 (a): text, width 2, 1 missing, because of 'NA' on line 4"},
             {{0x71, 2}},
             {{1, 0, L, 0, "1"}, {3, 0, L, 0, "NA"}},
             {{"a"}, {"1"}, {""}, {"NA"}},
             3},
        Form{"integers_a_number_cannot_hold_are_identifiers",
             "in.csv",
             "id,n\n1234567890123456789,9007199254740992\n2,1\n",
             {},
             {"column 1 (id): text, width 19, because of '1234567890123456789' on line 2 (an "
              "integer of more digits than a number holds exactly, as identifiers have: --type "
              "id=N reads numbers, rounded)",
              "column 2 (n): number, width 8"},
             {{0x71, 19}, {0x71, 8}},
             {{1, 0, L, 0, "1234567890123456789"},
              {2, 0, L, 0, "2"},
              {1, 1, N, 9007199254740992.0, nullptr}},
             {{"id", "n"}, {"1234567890123456789", "9.007E+15"}, {"2", "1"}},
             6},
        Form{"long_integers_as_numbers_on_request_say_they_were_rounded",
             "in.csv",
             "id\n1234567890123456789\n2\n",
             {"--type", "id=N"},
             {"warning: column 1 (id): 1 integer of more digits than a number holds exactly, "
              "rounded (--type id=N)",
              "column 1 (id): number, width 8"},
             {{0x71, 8}},
             {{1, 0, N, 1234567890123456768.0, nullptr}, {2, 0, N, 2, nullptr}},
             {{"id"}, {"1.235E+18"}, {"2"}},
             3},
        Form{"utf16_text_with_tabs_as_a_spreadsheet_writes_it",
             "in.txt",
             unicode_units("name\tn\r\nZ\tNA\r\nab\t2\r\n", 2, true),
             {},
             {"UTF-16LE by its byte-order mark, delimiter tab (found)",
              "column 1 (name): text, width 4, because of 'Z' on line 2",
              "column 2 (n): number, width 8, 1 missing ('NA')"},
             {{0x71, 4}, {0x71, 8}},
             {{1, 0, L, 0, "Z"}, {2, 1, N, 2, nullptr}},
             {{"name", "n"}, {"Z", ""}, {"ab", "2"}},
             5},
        Form{"utf16_named_with_tabs",
             "in.txt",
             unicode_units("a\tb\n1\t2\n", 2, true, false),
             {"--input-encoding", "UTF-16LE"},
             {"delimiter tab (found)", "column 1 (a): number, width 8",
              "column 2 (b): number, width 8"},
             {{0x71, 8}, {0x71, 8}},
             {{1, 1, N, 2, nullptr}},
             {{"a", "b"}, {"1", "2"}},
             4},
        Form{"utf16_big_endian_with_commas",
             "in.csv",
             unicode_units("a,b\n1,x\ty\n", 2, false),
             {},
             {"UTF-16BE by its byte-order mark", "column 1 (a): number, width 8",
              "column 2 (b): text, width 3, because of 'x\\ty' on line 2"},
             {{0x71, 8}, {0x71, 3}},
             {{1, 0, N, 1, nullptr}, {1, 1, L, 0, "x\ty"}},
             {{"a", "b"}, {"1", "x\ty"}},
             4},
        Form{"utf32_by_its_mark",
             "in.csv",
             unicode_units("a\n1\n", 4, true),
             {},
             {"UTF-32LE by its byte-order mark", "column 1 (a): number, width 8"},
             {{0x71, 8}},
             {{1, 0, N, 1, nullptr}},
             {{"a"}, {"1"}},
             2},
        Form{"dates_year_first_and_with_month_names",
             "in.csv",
             "a,b,c,d\n2015/01/01,Jan 1 2000,31-Dec-24,2015/01/01 01:00:00\n"
             "2015.1.31,\"January 2, 2000\",1 jan 1999,Jan 1 2000 1:00 PM\n",
             {},
             {"column 1 (a): date, width 8", "column 2 (b): date, width 8",
              "column 3 (c): date, width 8, two-digit years read as 1930 to 2029 "
              "(--century-pivot)",
              "column 4 (d): datetime, width 8"},
             {{0x72, 8}, {0x72, 8}, {0x72, 8}, {0x72, 8}},
             {{1, 0, N, 42005, nullptr},
              {2, 0, N, 42035, nullptr},
              {1, 1, N, 36526, nullptr},
              {2, 1, N, 36527, nullptr},
              {1, 2, N, serial_2024_12_31, nullptr},
              {2, 2, N, 36161, nullptr},
              {1, 3, N, 42005 + 1.0 / 24, nullptr},
              {2, 3, N, 36526 + 13.0 / 24, nullptr}},
             {{"a", "b", "c", "d"},
              {"1-Jan-15", "1-Jan-00", "31-Dec-24", "1-Jan-15"},
              {"31-Jan-15", "2-Jan-00", "1-Jan-99", "1-Jan-00"}},
             12},
        Form{"two_digit_years_with_another_pivot",
             "in.csv",
             "d\n12/31/24\n1/1/50\n",
             {"--date-order", "MDY", "--century-pivot", "1950"},
             {"column 1 (d): date, width 8, two-digit years read as 1950 to 2049 "
              "(--century-pivot)"},
             {{0x72, 8}},
             {{1, 0, N, serial_2024_12_31, nullptr}, {2, 0, N, 18264, nullptr}},
             {{"d"}, {"31-Dec-24"}, {"1-Jan-50"}},
             3},
        Form{"forms_named_with_date_format",
             "in.csv",
             "a,b,c,n\n20241231,2024-366,31122024 17:30,20241231\n20240101,NA,01012024 08:00,5\n",
             {"--date-format", "a=%Y%m%d", "--date-format", "b=%Y-%j", "--date-format",
              "c=%d%m%Y %H:%M"},
             {"column 1 (a): date, width 8, read with --date-format %Y%m%d",
              "column 2 (b): date, width 8, 1 missing ('NA'), read with --date-format %Y-%j",
              "column 3 (c): datetime, width 8, read with --date-format %d%m%Y %H:%M",
              "column 4 (n): number, width 8"},
             {{0x72, 8}, {0x72, 8}, {0x72, 8}, {0x71, 8}},
             {{1, 0, N, serial_2024_12_31, nullptr},
              {2, 0, N, 45292, nullptr},
              {1, 1, N, serial_2024_12_31, nullptr},
              {1, 2, N, serial_2024_12_31 + 17.5 / 24, nullptr},
              {1, 3, N, 20241231, nullptr}},
             {{"a", "b", "c", "n"},
              {"31-Dec-24", "31-Dec-24", "31-Dec-24", "20241231"},
              {"1-Jan-24", "", "1-Jan-24", "5"}},
             11},
        Form{"a_date_format_for_every_column_that_matches",
             "in.csv",
             "a,n\n20241231,20241231\n20240101,5\n",
             {"--date-format", "%Y%m%d"},
             {"column 1 (a): date, width 8, read with --date-format %Y%m%d",
              "column 2 (n): number, width 8"},
             {{0x72, 8}, {0x71, 8}},
             {{1, 0, N, serial_2024_12_31, nullptr}, {2, 1, N, 5, nullptr}},
             {{"a", "n"}, {"31-Dec-24", "20241231"}, {"1-Jan-24", "5"}},
             6},
        Form{"byte_order_mark_skipped",
             "in.csv",
             "\xEF\xBB\xBFid\n1\n",
             {"-q"},
             {},
             {{0x71, 8}},
             {{0, 0, L, 0, "id"}},
             {{"id"}, {"1"}},
             2}),
    [](const auto& info) { return std::string(info.param.name); });

// One refusal: the input, the options, and the whole message.
struct Refusal {
    // Used as the test's name as well, under the same rule as for Form: unique, with only letters,
    // digits and underscores.
    const char* name;
    std::string csv;
    std::vector<std::string> options;
    // Begins with the line number and has no newline at its end; the test adds the file's name
    // before it and the newline after it.
    const char* message;  // after "in.csv:"
};

void PrintTo(const Refusal& f, std::ostream* os) { *os << f.name; }

// A fixture of its own, because a parameterized suite takes one type of parameter and CsvForms
// already has Form.
class CsvRefusals : public ScratchTest, public testing::WithParamInterface<Refusal> {};

// Each case is a run that must stop with one message and write nothing. The message is compared
// whole, so the advice at its end, with the option and column it names, is held to the letter.
TEST_P(CsvRefusals, SayWhereWhatAndWhatToDo) {
    const Refusal& f = GetParam();
    write_file(path("in.csv"), f.csv);
    std::vector<std::string> args = {"--engine", engine};
    args.insert(args.end(), f.options.begin(), f.options.end());
    args.insert(args.end(), {"in.csv", "out"});
    ToolResult r = run(tool, args);
    // Does not end the test, so that a wrong exit code is reported together with the message that
    // came with it.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "in.csv:" + std::string(f.message) + "\n");
    // The scratch folder had no out.WK3 before the run, so finding one would mean that a refused
    // input had left a worksheet behind.
    EXPECT_FALSE(fs::exists(path("out.WK3")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvRefusals,
    testing::Values(
        Refusal{"almost_dates",
                "n,d\n1,2024-01-31\n2,2024-02-30\n3,2023-02-29\n",
                {},
                "3: field 2 (d): '2024-02-30' is no real date, though the column's other values "
                "are dates: correct it, or give --type d=C to keep the column as text"},
        Refusal{"almost_datetimes",
                "t\n2024-02-30T10:00\n",
                {},
                "2: field 1 (t): '2024-02-30T10:00' is no real datetime, though the column's "
                "other values are datetimes: correct it, or give --type t=C to keep the column "
                "as text"},
        Refusal{"a_value_unlike_its_date_format",
                "d\n20241231\n2024-12-31\n",
                {"--date-format", "d=%Y%m%d"},
                "3: field 1 (d): '2024-12-31' does not match --date-format d=%Y%m%d: correct it, "
                "or change the format"},
        Refusal{"a_date_format_outside_the_worksheet",
                "d\n18991231\n",
                {"--date-format", "d=%Y%m%d"},
                "2: field 1 (d): date '18991231' outside 1900-01-01 to 2099-12-31: give --type "
                "d=C to keep the column as text"},
        // Rows of another count under ';' too: no dialect reads them alike.
        Refusal{"header_holding_semicolons",
                "Name;Preis\nA;1,99;x\n",
                {},
                "1: field 1 (Name;Preis): the header is one field holding ';': give -d ';' if "
                "that is the delimiter, or -d , for one column"},
        Refusal{"header_holding_tabs",
                "a\tb\n1\t2\n3\n",
                {},
                "1: field 1 (a\\tb): the header is one field holding a tab: give -d tab if that "
                "is the delimiter, or -d , for one column"},
        Refusal{"long_row",
                "a,b\n1,2,3\n",
                {"--ragged"},
                "2: field 3: this row has 3 fields, the header 2: quote a value that holds the "
                "delimiter ','"},
        Refusal{"short_row",
                "a,b\n1,2\n3\n",
                {},
                "3: field 2 (b): this row has 1 field, the header 2: give --ragged to read the "
                "fields it lacks as missing values"},
        Refusal{"invalid_utf8",
                "id,name\n1,ab\xFF\n",
                {},
                "2: field 2 (name): invalid UTF-8: give --input-encoding with the file's "
                "encoding (for example CP1252 or ISO-8859-1)"},
        Refusal{"character_the_code_page_lacks",
                "name\nab\xE2\x82\xAC\n",
                {},
                "2: field 1 (name): character U+20AC has no place in CP850: give --encoding "
                "CP850//TRANSLIT to replace what the code page lacks"},
        Refusal{"byte_no_character_of_the_input_encoding",
                "name\nok\n\x81\n",
                {"--input-encoding", "CP1252"},
                "3: byte 0x81 is no character in CP1252: give --input-encoding with the file's "
                "encoding"},
        Refusal{"not_a_number_for_type_n",
                "n\n1\nx\n",
                {"--type", "n=N"},
                "3: field 1 (n): 'x' is not a number, which --type n=N wants"},
        Refusal{"decimal_comma_not_given",
                "Name;Preis\nA;1,99\n",
                {"-d", ";", "--type", "Preis=N"},
                "2: field 2 (Preis): '1,99' is not a number, which --type Preis=N wants: give "
                "--decimal-comma if it has a decimal comma"},
        Refusal{"date_outside_the_worksheet",
                "d\n1899-12-31\n",
                {},
                "2: field 1 (d): date '1899-12-31' outside 1900-01-01 to 2099-12-31: give --type "
                "d=C to keep the column as text"},
        Refusal{"duplicate_name",
                "a,b,A\n1,2,3\n",
                {},
                "1: field 3 (A): the column name appears twice (case and trailing blanks "
                "aside): rename one (--rename 3=NEW), or give --fix-names to number the "
                "repeats"},
        Refusal{"long_name",
                "x," + std::string(41, 'n') + "\n1,2\n",
                {},
                "1: field 2 (nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn): the column name is "
                "longer than 40 bytes: shorten it (--rename 2=NEW), or give --fix-names to cut "
                "it"},
        Refusal{"unterminated_quote",
                "a,b\n1,\"open\n2,3\n",
                {},
                "2: field 2 (b): unterminated quote: the quoted field has no closing quote"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wk3export_test
