#include "tools/wk3export/cli/options.h"

#include "common/text.h"
#include "core/command_line/help_layout.h"
#include "core/command_line/option_parser.h"
#include "core/formats/formats.h"
#include "tools/wk3export/cli/option_table.h"
#include "tools/wk3export/cli/resolve.h"
#include "wk3/limits.h"

namespace wk3export {
namespace {

// Where --help's text beside the option names starts.
constexpr std::size_t help_column = 25;

// What a second operand meant as another input ends in: it would otherwise be
// taken for the output and refused only after the first input is read.
bool named_like_input(const std::string& operand) {
    const std::string::size_type dot = operand.rfind('.');
    // A separator after the last dot means the dot belongs to a directory: "out.csv/report" has no
    // extension.
    if (dot == std::string::npos || operand.find_first_of("/\\", dot) != std::string::npos)
        return false;
    const std::string extension = common::upper(operand.substr(dot + 1));
    return extension == "CSV" || extension == "TSV" || extension == "TAB" || extension == "TXT";
}

}  // namespace

void set_output(Options& o, const std::string& name) {
    // An output that is set but empty counts as given, since the optional is tested and not its
    // text.
    if (o.output) throw UsageError("the output is given twice: " + *o.output + " and " + name);
    o.output = name;
}

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    const std::vector<std::string> operands =
        command_line::parse_words(option_table(), args, o, " (see --help)");
    if (o.help || o.version) return o;
    if (o.dataset) {
        if (!operands.empty() || o.output || o.output_dir)
            throw UsageError("--dataset takes no other input or output");
        if (o.split || o.row_limit)
            throw UsageError("--split and --max-rows are for CSV input, not --dataset");
        if (!o.columns.empty() || !o.excluded.empty() || !o.renames.empty() || o.fix_names)
            throw UsageError(
                "--columns, --exclude, --rename and --fix-names are for CSV input; a --dataset "
                "file says its columns and names itself");
        return o;
    }
    if (!o.columns.empty() && !o.excluded.empty())
        throw UsageError("--columns and --exclude: give one of them");
    if (operands.empty()) throw UsageError("no input file (see --help)");
    if (o.output_dir) {
        if (o.output)
            throw UsageError(
                "-o names the one output, -O DIR the directory of every output: "
                "give one of them");
        if (o.output_dir->empty()) throw UsageError("--output-dir: the directory's name is empty");
        for (const std::string& input : operands)
            if (input == "-")
                throw UsageError(
                    "standard input has no name to make DIR/NAME.WK3 from: without -O give "
                    "- OUTPUT");
        o.inputs = operands;
        o.input = operands[0];
    } else {
        if (operands.size() > 2)
            throw UsageError(
                "too many operands: INPUT [OUTPUT]; to convert several files give -O DIR "
                "(-O . for the current directory)");
        o.input = operands[0];
        if (operands.size() == 2) {
            if (named_like_input(operands[1]))
                throw UsageError("the output " + operands[1] +
                                 " is named like an input: to convert several files give -O DIR "
                                 "(-O . for the current directory)");
            set_output(o, operands[1]);
        }
    }
    resolve_delimiter(o);
    if (o.split && o.output == std::string("-"))
        throw UsageError("--split writes several files, not standard output: give OUTPUT a name");
    if (o.split && o.output)
        for (const auto& [fileref, path] : o.filerefs)
            if (common::upper(fileref) == common::upper(*o.output))
                throw UsageError(
                    "--split names its files after OUTPUT: give a file name, not "
                    "the fileref " +
                    fileref);
    if (!o.renames.empty() && !o.names_row)
        throw UsageError(std::string("--rename names columns in the worksheet's row of names, "
                                     "which ") +
                         (o.input_header ? "--no-names-row" : "--no-header") +
                         " leaves out: leave --rename out");
    return o;
}

// The option list, the formats and the limits are put in when this is called, so they follow the
// table and the constants. The names row takes one worksheet row, hence the second figure, one
// below the row limit.
std::string help_text() {
    return R"(Usage: wk3export [options] INPUT [OUTPUT]
       wk3export [options] -O DIR [-j N] INPUT...
       wk3export [options] --dataset FILE.json
Writes a CSV file (or an exact data set) as a WK3 worksheet through the
kvlwk3db engine.

INPUT is RFC 4180 CSV, UTF-8 unless --input-encoding says otherwise (a
leading byte-order mark is skipped; one of UTF-16 or UTF-32, or their NUL
bytes without one, reads the file in that encoding), whose first line holds
the column names (see --no-header); '-' reads standard input. Blank lines are
skipped. A row with more fields than the header is an error; one with fewer
is too, unless --ragged is given. An input named *.tsv or *.tab is
tab-separated unless -d is given. Where the delimiter does not read the first
records alike, the one of ; tab | and blank that does is taken (a ';' with
decimal commas reads them), lines above the header with fewer fields are
skipped, and a header one name short reads row names; what was found is
said before the column summary.
OUTPUT (or -o NAME) is the output name handed to the engine as typed:
'report' becomes report.WK3, a fileref name given with --fileref works,
another extension is refused; '-' writes the finished file to standard
output; an existing device, FIFO or directory is refused. Without OUTPUT
the input's name with its last extension replaced by .WK3 is used
(sales.2024.csv gives sales.2024.WK3). A second operand named *.csv,
*.tsv, *.tab or *.txt is refused: -O DIR converts several files.
With -O every operand is an input and each file's lines carry its name;
the last line counts the files converted and failed, and the exit code is
the worst of theirs.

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
)" + command_line::option_list(option_table(), help_column) +
           R"(
Formats (FMT, case-insensitive):
)" + format_vocabulary() +
           R"(Date formats carry the format name DATE, time formats TIME, datetime
DATETIME: the engine turns such values into worksheet serial numbers.

Limits: )" +
           std::to_string(wk3::limits::columns) +
           " columns (of a wider input with --columns or --exclude),\n" +
           std::to_string(wk3::limits::rows) + " data rows (" +
           std::to_string(wk3::limits::rows - 1) +
           " with the names row), column names of at most " +
           std::to_string(wk3::limits::name_bytes) +
           "\nbytes and unique (see --fix-names); longer labels than " +
           std::to_string(wk3::limits::label_bytes) +
           R"( bytes are cut.

Exit codes: 0 success; 1 the engine refused or failed, or a file could not be
opened, written or put in place: wk3export: what the status means (status
0x...), for a file with the system's reason; 2 bad input, file:line: field N
(name): what, and what to do; or usage, wk3export: what.
)";
}

}  // namespace wk3export
