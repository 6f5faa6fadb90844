#include "tools/wk3export/cli/option_table.h"

#include <algorithm>
#include <iterator>

#include "common/text.h"
#include "core/command_line/option_parser.h"
#include "core/encoding/code_page_choice.h"
#include "core/formats/formats.h"
#include "tools/wk3export/cli/format_words.h"
#include "tools/wk3export/inference/date_format.h"
#include "tools/wk3export/input/input_decoding.h"

namespace wk3export {
namespace {

using command_line::Words;

// The values of the options whose value is one of a few words, or offered
// by the documentation (the delimiters the dialect step looks for; the
// word for no markers besides the empty field).
constexpr std::string_view summaries[] = {"text", "json"};
constexpr std::string_view date_orders[] = {"DMY", "MDY", "YMD"};
constexpr DateOrder date_order_of[] = {DateOrder::dmy, DateOrder::mdy, DateOrder::ymd};
static_assert(std::size(date_orders) == std::size(date_order_of));
constexpr std::string_view column_types[] = {"N", "C"};
constexpr std::string_view delimiters[] = {",", ";", "tab", "|"};
constexpr std::string_view no_markers[] = {"none"};

// "A, B or C", for a refusal.
std::string one_of(Words words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
    return text;
}

// The place of `text` among `words`, case aside, or words.size().
std::size_t place(Words words, const std::string& text) {
    const std::string u = common::upper(text);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (common::upper(std::string(words[i])) == u) return i;
    return words.size();
}

// Splits at the first '=', so the value may hold more of them: "A=b=c" gives "A" and "b=c". An
// empty name is refused, but an empty value passes, and a caller that cannot use one has to refuse
// it itself, as set_type and set_format do.
std::pair<std::string, std::string> assignment(const std::string& option, const std::string& text) {
    std::string::size_type eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError(option + " wants NAME=VALUE, not '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

char delimiter(const std::string& text) {
    // The two-character text of a backslash and a t is meant here, as a shell passes it on; a real
    // tab character goes through the one-character test below.
    if (text == "\\t" || text == "tab") return '\t';
    // The size is in bytes, so a character that takes several bytes in UTF-8 is refused, as is an
    // empty text.
    if (text.size() != 1 || text == "\"" || text == "\n" || text == "\r")
        throw UsageError(
            "the delimiter must be one character other than a quote or a line break, not '" + text +
            "'");
    return text[0];
}

DateOrder date_order(const std::string& text) {
    const std::size_t i = place(date_orders, text);
    if (i == std::size(date_orders))
        throw UsageError("--date-order " + text + ": the order is " + one_of(date_orders));
    return date_order_of[i];
}

// The first year of the hundred that two-digit years name; the window stays
// within the worksheet's dates.
int century_pivot(const std::string& text) {
    // The digit test comes before stoi, which would otherwise throw its own exception on "abc" or
    // accept "19x0" as 19. A text that fails becomes 0 and so falls to the range test, which gives
    // one message for both kinds of mistake.
    const bool digits =
        text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
    const int year = digits ? std::stoi(text) : 0;
    // The bounds follow from the hundred years: 1900 covers 1900 to 1999 and 2000 covers 2000 to
    // 2099, the first and last years worksheet_date accepts.
    if (year < 1900 || year > 2000)
        throw UsageError("--century-pivot " + text +
                         ": the pivot is a year from 1900 to 2000, the first of the hundred "
                         "two-digit years name");
    return year;
}

// [COL=]FORMAT: COL= when what comes before '=' holds no directive.
std::pair<std::string, std::string> date_format_setting(const std::string& v) {
    const std::string::size_type eq = v.find('=');
    // An empty column name stands for a format given without COL=.
    std::pair<std::string, std::string> a{"", v};
    // The '=' separates a column only when no '%' comes before it: "due=%d.%m.%Y" gives "due" and
    // "%d.%m.%Y", while "%d=%m" stays whole as a format. With no '%' at all, find returns npos,
    // which is greater than eq, so the text is still split and the format part is judged below.
    if (eq != std::string::npos && eq > 0 && v.find('%') > eq)
        a = {v.substr(0, eq), v.substr(eq + 1)};
    try {
        // Built only to have the format checked now, then dropped. What is kept is the text, so
        // the pivot passed here does not settle the one used later, and --century-pivot may follow
        // on the command line.
        DateFormat check(a.second, default_century_pivot);
    } catch (const std::invalid_argument& e) {
        throw UsageError("--date-format " + v + ": " + e.what());
    }
    return a;
}

// iconv would take an empty name for the locale's encoding, which names
// nothing the user chose.
std::string encoding_name(const std::string& option, const std::string& v) {
    // "//TRANSLIT" alone is refused as well: it has a suffix but no name in front of it. Whether a
    // name that is present is known to iconv is not tested here.
    if (v.empty() || v.rfind("//", 0) == 0)
        throw UsageError(option + (v.empty() ? "" : " " + v) + ": the encoding's name is empty");
    return v;
}

char comment_char(const std::string& text) {
    if (text.size() != 1 || text == "\"" || text == "\n" || text == "\r")
        throw UsageError("--comment " + text +
                         ": the comment character is one character other than a quote or a line "
                         "break");
    return text[0];
}

void set_summary(Options& o, const std::string& v) {
    if (std::find(std::begin(summaries), std::end(summaries), v) == std::end(summaries))
        throw UsageError("--summary " + v + ": the summary is " + one_of(summaries));
    o.summary_json = v == "json";
}

void set_missing(Options& o, const std::string& v) {
    try {
        // Replaces the whole set, so a second --missing does not add to the first. If from_list
        // throws, the assignment does not take place, and the error is passed on as a UsageError
        // that names the option.
        o.missing = MissingMarkers::from_list(v);
    } catch (const std::invalid_argument& e) {
        throw UsageError("--missing " + v + ": " + e.what());
    }
}

// More processes than this gain nothing for files converted one at a time in
// each, and a slip of the fingers should not fill a shared machine.
constexpr unsigned most_jobs = 64;

unsigned job_count(const std::string& text) {
    // Two digits at most keep stoul from overflowing or throwing. "08" is read as decimal 8; "abc"
    // and "100" become 0 and fail the range test together with "0" and "65".
    const bool digits = !text.empty() && text.size() <= 2 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned n = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
    if (n < 1 || n > most_jobs)
        throw UsageError("--jobs " + text + ": the number of files at once is 1 to " +
                         std::to_string(most_jobs));
    return n;
}

std::size_t row_count(const std::string& option, const std::string& text) {
    std::size_t n = 0;
    // Nine digits at most, so the largest value, 999999999, fits even where size_t or unsigned
    // long has 32 bits. The length counts leading zeros too, and a longer text is refused like one
    // that is no number. Zero is accepted.
    bool digits = !text.empty() && text.size() <= 9 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) n = std::stoul(text);
    if (!digits) throw UsageError(option + " wants a number of rows, not '" + text + "'");
    return n;
}

void set_type(Options& o, const std::string& v) {
    auto a = assignment("--type", v);
    const std::size_t i = place(column_types, a.second);
    if (i == std::size(column_types))
        throw UsageError("--type " + v + ": the type is " + one_of(column_types));
    a.second = column_types[i];
    o.types.push_back(a);
}

void set_format(Options& o, const std::string& v) {
    auto a = assignment("--format", v);
    // The lookup serves only as a check, and its result is dropped: o.formats keeps the word as
    // typed, to be looked up again where the format is needed. An unknown word is thus reported
    // while the options are read.
    if (!lookup_format(a.second))
        throw UsageError("--format " + v + ": unknown format (see --help)");
    o.formats.push_back(a);
}

using O = Options&;
using V = const std::string&;

// In the order --help lists them.
constexpr OptionEntry table[] = {
    {"--help", 'h', nullptr, "this text", [](O o, V) { o.help = true; }},
    {"--version", 0, nullptr, "the version", [](O o, V) { o.version = true; }},
    {"--quiet", 'q', nullptr, "no line on success and no column summary: only errors and warnings",
     [](O o, V) { o.quiet = true; }},
    {"--dry-run", 0, nullptr,
     "read and check the whole input and print the summary, but write nothing (OUTPUT may then be "
     "left out)",
     [](O o, V) { o.dry_run = true; }},
    {"--summary", 0, "text|json",
     "the column summary as lines of text (the default) or, on standard output, everything the "
     "run says as JSON Lines: the dialect, warnings, one object per column (field, name, type, "
     "format, width, missing, markers, reason), the outcome",
     set_summary, [] { return Words(summaries); }},
    {"--output", 'o', "NAME", "the output name, the same as the OUTPUT operand",
     [](O o, V v) { set_output(o, v); }},
    {"--output-dir", 'O', "DIR",
     "every operand is an input, written to DIR/NAME.WK3 (NAME from the input, as without "
     "OUTPUT); DIR must exist: -O . for the current directory",
     [](O o, V v) { o.output_dir = v; }},
    {"--jobs", 'j', "N",
     "with several inputs, convert N files at once, in N processes that each convert one file "
     "at a time with a host of its own (default 1)",
     [](O o, V v) { o.jobs = job_count(v); }},
    {"--delimiter", 'd', "C",
     "field delimiter (default ','; 'tab' or '\\t' for a tab; tab for *.tsv and *.tab, ';' with "
     "--decimal-comma; where the default reads the first records wrongly, the one of ; tab | and "
     "blank that reads them alike)",
     [](O o, V v) { o.delimiter = delimiter(v), o.delimiter_given = true; },
     [] { return Words(delimiters); }},
    {"--decimal-comma", 0, nullptr,
     "numbers have a decimal comma and '.' between thousands: 1,99 and 1.234,56",
     [](O o, V) { o.decimal = DecimalSeparator::comma; }},
    {"--date-order", 0, "ORDER",
     "DMY (31.12.2024, 31/12/2024, 31.12.24), MDY (12/31/2024, 12/31/24) or YMD (the default: "
     "year-first dates only)",
     [](O o, V v) { o.date_order = date_order(v); }, [] { return Words(date_orders); }},
    {"--date-format", 0, "[COL=]FORMAT",
     "column COL's dates, times or datetimes are written in FORMAT (a value that does not match "
     "is an error); without COL, every column whose values all match. Directives: %Y %y %m %d "
     "%e %b %B %j %H %I %M %S %f %p %z %% (20241231: %Y%m%d; 2024-365: %Y-%j)",
     [](O o, V v) { o.date_formats.push_back(date_format_setting(v)); }},
    {"--century-pivot", 0, "YEAR",
     "two-digit years are YEAR to YEAR+99 (default 1930: 00-29 are 2000-2029, 30-99 are "
     "1930-1999)",
     [](O o, V v) { o.century_pivot = century_pivot(v); }},
    {"--ragged", 0, nullptr,
     "rows with fewer fields than the header get missing values for the rest (a warning counts "
     "them)",
     [](O o, V) { o.ragged = true; }},
    {"--skip", 0, "N",
     "the first N lines are no table: the header is line N+1 (without it, lines above the "
     "header that have fewer fields than the rows are found and skipped)",
     [](O o, V v) { o.skip = row_count("--skip", v); }},
    {"--comment", 0, "C",
     "lines above the header that start with C are skipped (as '#' lines are found when they "
     "have fewer fields)",
     [](O o, V v) { o.comment = comment_char(v); }},
    {"--input-encoding", 0, "NAME",
     "the input's encoding: UTF-8 (default), ISO-8859-1, CP1252 (built in), or any name iconv "
     "knows",
     [](O o, V v) { o.input_encoding = encoding_name("--input-encoding", v); },
     built_in_input_encodings},
    {"--no-header", 0, nullptr,
     "the input has no header line: every line is data, the columns are named A, B, ... IV (the "
     "worksheet's column letters, also for --type and --format) and no row of names is written",
     [](O o, V) { o.input_header = false, o.names_row = false; }},
    {"--no-names-row", 0, nullptr, "no first worksheet row of column names",
     [](O o, V) { o.names_row = false; }},
    {"--na", 0, nullptr, "missing numbers are written as NA cells, not left empty",
     [](O o, V) { o.na = true; }},
    {"--missing", 0, "LIST",
     "the fields that are missing values, comma-separated ('' for the empty field), in every "
     "column, text columns too; 'none': only the empty field",
     set_missing, [] { return Words(no_markers); }},
    {"--no-count", 0, nullptr, "do not announce the number of rows in advance",
     [](O o, V) { o.announce_rows = false; }},
    {"--split", 0, nullptr,
     "a table with more rows than a worksheet holds is written as NAME.WK3, NAME_2.WK3, "
     "NAME_3.WK3, ..., each with the names row; all of them or none",
     [](O o, V) { o.split = true; }},
    {"--max-rows", 0, "N", "keep the first N rows (a warning counts those dropped)",
     [](O o, V v) { o.row_limit = row_count("--max-rows", v); }},
    {"--no-sync", 0, nullptr,
     "do not wait for the file to reach the disk before it replaces OUTPUT (faster; a power loss "
     "may lose it)",
     [](O o, V) { o.sync = false; }},
    {"--type", 0, "COL=N|C",
     "numeric or character column COL (N: not for dates or times, which are numbers already); "
     "COL is the input's name of the column or its number from 1",
     set_type, [] { return Words(column_types); }},
    {"--format", 0, "COL=FMT",
     "display format of column COL (below); not for a text column, where it would change nothing",
     set_format, documented_format_words},
    {"--columns", 0, "LIST",
     "keep only these columns, in this order: names or numbers counted from 1 in the input, "
     "ranges 2-5 and 7- (to the last), comma-separated",
     [](O o, V v) { o.columns.push_back(v); }},
    {"--exclude", 0, "LIST", "leave these columns out (a LIST as for --columns)",
     [](O o, V v) { o.excluded.push_back(v); }},
    {"--rename", 0, "OLD=NEW",
     "the worksheet names column OLD (a COL, as the input names or numbers it) NEW",
     [](O o, V v) { o.renames.push_back(assignment("--rename", v)); }},
    {"--fix-names", 0, nullptr,
     "names longer than 40 bytes are cut, and a repeated name gets _2, _3, ... (the summary "
     "says each change)",
     [](O o, V) { o.fix_names = true; }},
    {"--host-option", 0, "NAME=VALUE", "sets a host option before the data set",
     [](O o, V v) { o.host_options.push_back(assignment("--host-option", v)); }},
    {"--fileref", 0, "NAME=PATH", "assigns a fileref before the data set",
     [](O o, V v) { o.filerefs.push_back(assignment("--fileref", v)); }},
    {"--encoding", 0, "NAME",
     "code page of labels: CP850 (default, built in), none (UTF-8 bytes as they are), or any name "
     "iconv knows; NAME//TRANSLIT replaces what the page cannot hold",
     [](O o, V v) { o.encoding = encoding_name("--encoding", v); }, built_in_code_pages},
    {"--engine", 0, "PATH",
     "the engine library (default: ../lib/libkvlwk3db.so from the program's directory; "
     "kvlwk3db.dll beside it on Windows)",
     [](O o, V v) { o.engine = v; }},
    {"--dataset", 0, "FILE", "drives the engine with the exact data set in FILE (JSON)",
     [](O o, V v) { o.dataset = v; }},
};

}  // namespace

std::span<const OptionEntry> option_table() { return table; }

const OptionEntry* find_option(const std::string& name) {
    return command_line::find_option(option_table(), name);
}

}  // namespace wk3export
