/*
 * Turns the command line into an Options value, or throws UsageError with a message for the user.
 * parse_options walks the words once: option splits a word into a name and an attached value,
 * takes_value decides whether a value is needed, and apply or apply_flag stores the result, while
 * other words are kept as operands. Settings that depend on one another, such as the default
 * delimiter or --split with a fileref, are settled after the whole line has been read, so the
 * order of options does not matter for them. Column names and file names are not checked against
 * real data here. help_text describes the same options in words and has to be kept in step by
 * hand.
 */
#include "tools/wk3export/options.h"

#include <cctype>

#include "common/text.h"
#include "tools/wk3export/date_format.h"
#include "tools/wk3export/formats.h"
#include "wk3/limits.h"

namespace wk3export {
namespace {

// Splits at the first '=', so the value may hold more of them: A=b=c gives A and b=c. An empty
// name is refused, but an empty value passes, and callers that cannot use one have to check it
// themselves.
std::pair<std::string, std::string> assignment(const std::string& option, const std::string& text) {
    std::string::size_type eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError(option + " wants NAME=VALUE, not '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// The length test counts bytes, so a character that takes several bytes in UTF-8 is refused like
// any longer text. A tab can be given as the word tab, as a backslash followed by t, or as the tab
// character itself.
char delimiter(const std::string& text) {
    if (text == "\\t" || text == "tab") return '\t';
    if (text.size() != 1 || text == "\"" || text == "\n" || text == "\r")
        throw UsageError(
            "the delimiter must be one character other than a quote or a line break, not '" + text +
            "'");
    return text[0];
}

// The text is compared in upper case, so dmy and Dmy work as well as DMY.
DateOrder date_order(const std::string& text) {
    const std::string u = common::upper(text);
    if (u == "YMD") return DateOrder::ymd;
    if (u == "DMY") return DateOrder::dmy;
    if (u == "MDY") return DateOrder::mdy;
    throw UsageError("--date-order " + text + ": the order is DMY, MDY or YMD");
}

// The first year of the hundred that two-digit years name; the window stays
// within the worksheet's dates.
int century_pivot(const std::string& text) {
    // Exactly four digits are required before std::stoi runs, so it cannot throw here or skip over
    // a sign, a blank or trailing letters.
    const bool digits =
        text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
    // Text that is no year becomes 0, which the range test below refuses, so one message serves
    // both malformed and out-of-range pivots.
    const int year = digits ? std::stoi(text) : 0;
    // Both ends are accepted: 1900 makes the window 1900 to 1999, and 2000 makes it 2000 to 2099.
    if (year < 1900 || year > 2000)
        throw UsageError("--century-pivot " + text +
                         ": the pivot is a year from 1900 to 2000, the first of the hundred "
                         "two-digit years name");
    return year;
}

// [COL=]FORMAT: COL= when what comes before '=' holds no directive.
std::pair<std::string, std::string> date_format_setting(const std::string& v) {
    const std::string::size_type eq = v.find('=');
    // An empty first part means that no column was named and the format stands for the whole of v.
    std::pair<std::string, std::string> a{"", v};
    // In day=%d the '=' is at 3 and the '%' at 4, so the column is day. In %Y=%m the '%' comes
    // first, so the whole text is the format. When there is no '%', find gives npos, which is
    // greater than eq, and the text is still split. A leading '=' is left in the format.
    if (eq != std::string::npos && eq > 0 && v.find('%') > eq)
        a = {v.substr(0, eq), v.substr(eq + 1)};
    try {
        // Built just for the check its constructor makes, then dropped; the caller gets the text.
        // The default pivot is used because the one chosen with --century-pivot is not known here
        // and may come later on the command line.
        DateFormat check(a.second, default_century_pivot);
    } catch (const std::invalid_argument& e) {
        // Rethrown as UsageError so that the message names the option and the run ends with exit
        // status 2; saying_failures in main.cpp gives other standard exceptions status 1.
        throw UsageError("--date-format " + v + ": " + e.what());
    }
    return a;
}

// What follows the last dot of the whole path is compared, so data.2024.TSV matches, while
// x.tab/data yields tab/data and does not. The name '-' has no dot and is never taken as
// tab-separated.
bool tab_separated_name(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can have where char is signed.
    for (char c : path.substr(dot + 1))
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "tsv" || extension == "tab";
}

// Without -d: tab for a file named as tab-separated, ';' beside decimal commas.
void default_delimiter(Options& o) {
    // A delimiter from -d wins over both rules below. Of those, the file name is tried first, so a
    // .tsv file read with --decimal-comma is still split at tabs. If neither applies, the value
    // Options started with stays.
    if (o.delimiter_given) return;
    if (tab_separated_name(o.input))
        o.delimiter = '\t';
    else if (o.decimal == DecimalSeparator::comma)
        o.delimiter = ';';
}

// Reads digits alone, with no sign, blank or separator. Zero and leading zeros pass: 007 gives 7.
std::size_t row_count(const std::string& option, const std::string& text) {
    std::size_t n = 0;
    // Nine digits reach at most 999,999,999, which fits even a 32-bit unsigned long, so std::stoul
    // cannot overflow.
    bool digits = !text.empty() && text.size() <= 9 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) n = std::stoul(text);
    if (!digits) throw UsageError(option + " wants a number of rows, not '" + text + "'");
    return n;
}

// A cursor over the words that moves forward one at a time. The loop in parse_options and value()
// share its position, so a word consumed as an option's value is not looked at again as an option
// or operand.
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return i_ >= args_.size(); }
    // There is no bounds check: ask done() first, as both callers do.
    std::string next() { return args_[i_++]; }
    // The value of an option: after '=' in the same word, attached to a short
    // option, or the next word.
    std::string value(const std::string& option, const std::optional<std::string>& inline_value) {
        // An attached value counts even when it is empty: --missing= passes an empty string and
        // leaves the next word alone.
        if (inline_value) return *inline_value;
        // The next word is taken whatever it looks like: in '-o -q' the output is named -q and
        // quiet stays off.
        if (done()) throw UsageError(option + " needs a value");
        return next();
    }

private:
    // A reference, not a copy, so the vector handed to the constructor must outlive this object.
    const std::vector<std::string>& args_;
    std::size_t i_ = 0;
};

// This list and the branches of apply must name the same options. A name listed here alone would
// have its value consumed and then ignored, since apply ends without an error when no branch
// matches; a name in apply alone would be reported as unknown.
bool takes_value(const std::string& name) {
    static const char* const with_value[] = {"-o",
                                             "--output",
                                             "-d",
                                             "--delimiter",
                                             "--host-option",
                                             "--type",
                                             "--format",
                                             "--fileref",
                                             "--encoding",
                                             "--engine",
                                             "--dataset",
                                             "--date-order",
                                             "--input-encoding",
                                             "--max-rows",
                                             "--missing",
                                             "--century-pivot",
                                             "--summary",
                                             "--date-format"};
    for (const char* w : with_value)
        if (name == w) return true;
    return false;
}

// Both -o and the second operand end up here, so giving the output in both ways is refused even
// when the two names are equal.
void set_output(Options& o, const std::string& name) {
    if (o.output) throw UsageError("the output is given twice: " + *o.output + " and " + name);
    o.output = name;
}

// iconv would take an empty name for the locale's encoding, which names
// nothing the user chose.
std::string encoding_name(const std::string& option, const std::string& v) {
    // The test with rfind at position 0 asks whether the name starts with '//', that is, a suffix
    // such as //TRANSLIT with no encoding before it. CP850//TRANSLIT passes.
    if (v.empty() || v.rfind("//", 0) == 0)
        throw UsageError(option + (v.empty() ? "" : " " + v) + ": the encoding's name is empty");
    return v;
}

// Stores one option that has a value. Options that can be repeated, such as --type, --format,
// --fileref and --date-format, are appended in the order given; for the others the last one wins,
// except the output, where set_output refuses a second.
void apply(Options& o, const std::string& name, const std::string& v) {
    if (name == "-o" || name == "--output")
        set_output(o, v);
    else if (name == "-d" || name == "--delimiter")
        o.delimiter = delimiter(v), o.delimiter_given = true;
    else if (name == "--date-order")
        o.date_order = date_order(v);
    else if (name == "--summary") {
        if (v != "text" && v != "json")
            throw UsageError("--summary " + v + ": the summary is text or json");
        o.summary_json = v == "json";
    } else if (name == "--date-format")
        o.date_formats.push_back(date_format_setting(v));
    else if (name == "--century-pivot")
        o.century_pivot = century_pivot(v);
    else if (name == "--input-encoding")
        o.input_encoding = encoding_name(name, v);
    else if (name == "--host-option")
        o.host_options.push_back(assignment(name, v));
    else if (name == "--type") {
        // The split is at the first '=', so a column whose name contains one cannot be named this
        // way: A=b=N gives the type b=N, which is refused below.
        auto a = assignment(name, v);
        if (a.second != "N" && a.second != "C" && a.second != "n" && a.second != "c")
            throw UsageError("--type " + v + ": the type is N or C");
        // One character assigned: GCC 12 misreads a literal's copy here (a false -Wrestrict).
        a.second.assign(1, a.second == "n" || a.second == "N" ? 'N' : 'C');
        o.types.push_back(a);
    } else if (name == "--format") {
        auto a = assignment(name, v);
        // The lookup just asks whether the format exists; the text is stored as typed. Whether the
        // column exists cannot be told yet, because no input has been read.
        if (!lookup_format(a.second))
            throw UsageError("--format " + v + ": unknown format (see --help)");
        o.formats.push_back(a);
    } else if (name == "--fileref")
        o.filerefs.push_back(assignment(name, v));
    else if (name == "--encoding")
        o.encoding = encoding_name(name, v);
    else if (name == "--engine")
        o.engine = v;
    else if (name == "--dataset")
        o.dataset = v;
    else if (name == "--max-rows")
        o.max_rows = row_count(name, v);
    else if (name == "--missing") {
        // from_list reports a bad list as std::invalid_argument, which is turned into a UsageError
        // for the same reason as in date_format_setting.
        try {
            o.missing = MissingMarkers::from_list(v);
        } catch (const std::invalid_argument& e) {
            throw UsageError("--missing " + v + ": " + e.what());
        }
    }
}

// Returns false for a name it does not know and leaves the message to option, which still has the
// whole word. Each flag sets its fields one way and none sets them back, so repeating or
// reordering flags changes nothing. --no-header also turns off the row of names, with or without
// --no-names-row.
bool apply_flag(Options& o, const std::string& name) {
    if (name == "-h" || name == "--help")
        o.help = true;
    else if (name == "--version")
        o.version = true;
    else if (name == "-q" || name == "--quiet")
        o.quiet = true;
    else if (name == "--dry-run")
        o.dry_run = true;
    else if (name == "--no-header")
        o.input_header = false, o.names_row = false;
    else if (name == "--no-names-row")
        o.names_row = false;
    else if (name == "--na")
        o.na = true;
    else if (name == "--no-count")
        o.count = false;
    else if (name == "--split")
        o.split = true;
    else if (name == "--no-sync")
        o.sync = false;
    else if (name == "--decimal-comma")
        o.decimal = DecimalSeparator::comma;
    else if (name == "--ragged")
        o.ragged = true;
    else
        return false;
    return true;
}

// Handles one word that starts with a dash, and through in.value may consume the word after it.
void option(Options& o, Arguments& in, const std::string& word) {
    std::string name = word;
    std::optional<std::string> inline_value;
    if (word.rfind("--", 0) == 0) {
        // The first '=' ends the name: --type=A=N gives --type with the value A=N, which
        // assignment then splits again.
        std::string::size_type eq = word.find('=');
        if (eq != std::string::npos) name = word.substr(0, eq), inline_value = word.substr(eq + 1);
    } else if (word.size() > 2) {
        // A short option is two characters and the rest is its value, so -ofile means -o with
        // file, and in -d= the value is '='. Short flags cannot be joined: -qh is read as -q with
        // the value h and refused below.
        name = word.substr(0, 2), inline_value = word.substr(2);
    }
    if (takes_value(name)) return apply(o, name, in.value(name, inline_value));
    // A flag with a value attached, such as --quiet=1, does not reach apply_flag and is reported
    // as unknown.
    if (!inline_value && apply_flag(o, name)) return;
    throw UsageError("unknown option " + word + " (see --help)");
}

}  // namespace

// Needs the words without the program's name, which main leaves out. The loop collects options and
// operands; the checks that follow compare settings with each other and so have to come after it.
Options parse_options(const std::vector<std::string>& args) {
    Options o;
    Arguments in(args);
    std::vector<std::string> operands;
    bool options_end = false;
    while (!in.done()) {
        std::string word = in.next();
        // The first '--' is dropped and turns the words after it into operands, so a file whose
        // name starts with a dash can be given; a second '--' is then an operand itself. A single
        // '-' fails the length test below and becomes an operand too, meaning standard input or
        // output.
        if (!options_end && word == "--")
            options_end = true;
        else if (!options_end && word.size() > 1 && word[0] == '-')
            option(o, in, word);
        else
            operands.push_back(word);
    }
    // Returns before the operand checks, so --help works without an input file. A bad option
    // anywhere on the line is still an error, as the loop has already thrown.
    if (o.help || o.version) return o;
    // A data set takes the place of INPUT and OUTPUT, so this branch returns with the input unset
    // and without choosing a delimiter.
    if (o.dataset) {
        if (!operands.empty() || o.output)
            throw UsageError("--dataset takes no other input or output");
        if (o.split || o.max_rows)
            throw UsageError("--split and --max-rows are for CSV input, not --dataset");
        return o;
    }
    if (operands.empty()) throw UsageError("no input file (see --help)");
    if (operands.size() > 2) throw UsageError("too many operands: INPUT [OUTPUT]");
    o.input = operands[0];
    // Goes through set_output rather than assigning, so that '-o a in.csv b' is refused instead of
    // one name replacing the other.
    if (operands.size() == 2) set_output(o, operands[1]);
    // Must follow the assignment of o.input, whose name it examines, and the loop, since
    // --decimal-comma or -d may stand after the operands.
    default_delimiter(o);
    // An output that was not given compares unequal to '-', so --split without OUTPUT passes.
    if (o.split && o.output == std::string("-"))
        throw UsageError("--split writes several files, not standard output: give OUTPUT a name");
    // Checked here and not when --fileref is read, because OUTPUT may come before or after it.
    // Case is ignored, so OUT matches a fileref out.
    if (o.split && o.output)
        for (const auto& [fileref, path] : o.filerefs)
            if (common::upper(fileref) == common::upper(*o.output))
                throw UsageError(
                    "--split names its files after OUTPUT: give a file name, not "
                    "the fileref " +
                    fileref);
    return o;
}

std::string help_text() {
    // In these raw strings backslashes and quotes stand for themselves, but a closing parenthesis
    // directly followed by a double quote would end the string. The list of formats and the limits
    // are filled in from the code, while defaults such as the 1930 pivot are typed into the text
    // and need an edit here when they change.
    return R"(Usage: wk3export [options] INPUT [OUTPUT]
       wk3export [options] --dataset FILE.json
Writes a CSV file (or an exact data set) as a WK3 worksheet through the
kvlwk3db engine.

INPUT is RFC 4180 CSV, UTF-8 unless --input-encoding says otherwise (a
leading byte-order mark is skipped; one of UTF-16 or UTF-32 reads the file
in that encoding, and a UTF-16 file whose first line has tabs and no comma
is tab-separated unless -d is given), whose first line holds the column names
(see --no-header); '-' reads standard input. Blank lines are skipped. A row
with more fields than the header is an error; one with fewer is too, unless
--ragged is given. An input named *.tsv or *.tab is tab-separated unless -d
is given.
OUTPUT (or -o NAME) is the output name handed to the engine as typed:
'report' becomes report.WK3, a fileref name given with --fileref works,
another extension is refused; '-' writes the finished file to standard
output; an existing device, FIFO or directory is refused. Without OUTPUT the input's name with its last extension replaced by
.WK3 is used (sales.2024.csv gives sales.2024.WK3).

Each column's type follows from all of its values. Missing values: an empty
field, and in a column of numbers, dates or times '.', NA, N/A, #N/A, NULL,
null, \N, NaN and nan (see --missing).
  number    1234.5, -2, 1e3; with thousands separators (1,234,567) it is shown
            with them. A value starting with 0 and a digit (02134, 007), or
            an integer of more than 15 digits that a number cannot hold
            exactly, is an identifier: its column is text (--type COL=N reads
            numbers, and counts those rounded)
  percent   12.5% (the number 0.125), every value with %
  currency  $1,234.50, -$5.00 and ($5.00) for negatives, every value with $;
            other currency symbols are text unless --type COL=N
  date      YYYY-MM-DD, 2015/1/31, 2015.01.31; month names (English, any
            case, abbreviated or full): 1 Jan 2000, 01-Jan-2000, 31-Dec-24,
            Jan 1 2000, January 1, 2000; with --date-order also D.M.YYYY,
            D/M/YYYY or M/D/YYYY, and with two-digit years
  time      H:MM[:SS[.fff]], or with AM or PM
  datetime  a date, 'T' or a blank, a time; an ISO date's time may end in Z or
            an offset (+02:00, -0500), and is then converted to UTC
  text      anything else
A column of dates in which some day does not exist (2024-02-30) is an error,
unless --type COL=C. An empty field, and a missing number, gives an empty
cell (see --na). What each column became, and for a text column the value
that made it text, is said on standard error (see -q).

Options:
  -h, --help             this text
      --version          the version
  -q, --quiet            no line on success and no column summary: only
                         errors and warnings
      --dry-run          read and check the whole input and print the summary,
                         but write nothing (OUTPUT may then be left out)
      --summary text|json  the column summary as lines of text (the default)
                         or as one JSON object per column: field, name, type,
                         format, width, missing, markers, reason
  -o, --output NAME      the output name, the same as the OUTPUT operand
  -d, --delimiter C      field delimiter (default ','; 'tab' or '\t' for a tab;
                         tab for *.tsv and *.tab, ';' with --decimal-comma)
      --decimal-comma    numbers have a decimal comma and '.' between
                         thousands: 1,99 and 1.234,56
      --date-order ORDER DMY (31.12.2024, 31/12/2024, 31.12.24), MDY (12/31/2024,
                         12/31/24) or YMD (the default: year-first dates only)
      --date-format [COL=]FORMAT  column COL's dates, times or datetimes are
                         written in FORMAT (a value that does not match is an
                         error); without COL, every column whose values all
                         match. Directives: %Y %y %m %d %e %b %B %j %H %I %M
                         %S %f %p %z %% (20241231: %Y%m%d; 2024-365: %Y-%j)
      --century-pivot YEAR  two-digit years are YEAR to YEAR+99 (default 1930:
                         00-29 are 2000-2029, 30-99 are 1930-1999)
      --ragged           rows with fewer fields than the header get missing
                         values for the rest (a warning counts them)
      --input-encoding NAME  the input's encoding: UTF-8 (default), ISO-8859-1,
                         CP1252 (built in), or any name iconv knows
      --no-header        the input has no header line: every line is data, the
                         columns are named A, B, ... IV (the worksheet's column
                         letters, also for --type and --format) and no row of
                         names is written
      --no-names-row     no first worksheet row of column names
      --na               missing numbers are written as NA cells, not left empty
      --missing LIST     the fields that are missing values, comma-separated
                         ('' for the empty field), in every column, text
                         columns too; 'none': only the empty field
      --no-count         do not announce the number of rows in advance
      --split            a table with more rows than a worksheet holds is
                         written as NAME.WK3, NAME_2.WK3, NAME_3.WK3, ...,
                         each with the names row; all of them or none
      --max-rows N       keep the first N rows (a warning counts those dropped)
      --no-sync          do not wait for the file to reach the disk before it
                         replaces OUTPUT (faster; a power loss may lose it)
      --type COL=N|C     numeric or character column COL (N: not for dates or
                         times, which are numbers already)
      --format COL=FMT   display format of column COL (below); not for a text
                         column, where it would change nothing
      --host-option NAME=VALUE  sets a host option before the data set
      --fileref NAME=PATH  assigns a fileref before the data set
      --encoding NAME    code page of labels: CP850 (default, built in), none
                         (UTF-8 bytes as they are), or any name iconv knows;
                         NAME//TRANSLIT replaces what the page cannot hold
      --engine PATH      the engine library (default: ../lib/libkvlwk3db.so
                         from the program's directory; kvlwk3db.dll beside it
                         on Windows)
      --dataset FILE     drives the engine with the exact data set in FILE (JSON)

Formats (FMT, case-insensitive):
)" + format_vocabulary() +
           R"(Date formats carry the format name DATE, time formats TIME, datetime
DATETIME: the engine turns such values into worksheet serial numbers.

Limits: )" +
           std::to_string(wk3::limits::columns) + " columns, " + std::to_string(wk3::limits::rows) +
           " data rows (" + std::to_string(wk3::limits::rows - 1) +
           R"( with the names row), column names
of at most )" +
           std::to_string(wk3::limits::name_bytes) + " bytes and unique; longer labels than " +
           std::to_string(wk3::limits::label_bytes) +
           R"( bytes are cut.

Exit codes: 0 success, 1 the engine refused or failed (the host's message and
the status are printed), 2 bad input or usage.
)";
}

}  // namespace wk3export
