#include "tools/wk3export/cli/resolve.h"

#include <cctype>
#include <utility>

#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/input/input_error.h"

namespace wk3export {
namespace {

// The rest after the last dot must match whole, so "data.tsv/file" does not count: its rest is
// "tsv/file".
bool tab_separated_name(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension;
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
    // hence the cast.
    for (char c : path.substr(dot + 1))
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "tsv" || extension == "tab";
}

// The input's name with its last extension replaced by the worksheet's.
std::string worksheet_name(const std::string& input) {
    std::string::size_type base = input.find_last_of("/\\");
    std::string::size_type dot = input.rfind('.');
    std::string::size_type name_start = base == std::string::npos ? 0 : base + 1;
    // The dot must lie past the first character of the file name. "dir.v2/sales" gives
    // "dir.v2/sales.WK3", and ".csv" gives ".csv.WK3" and not a bare ".WK3".
    bool has_extension = dot != std::string::npos && dot > name_start;
    return (has_extension ? input.substr(0, dot) : input) + ".WK3";
}

std::string default_output(const std::string& input) {
    if (input == "-")
        throw UsageError("an OUTPUT name is needed when the CSV comes from standard input");
    std::string name = worksheet_name(input);
    // Happens for an input that already ends in ".WK3".
    if (name == input)
        throw UsageError("the output would replace the input " + input + ": give OUTPUT");
    return name;
}

}  // namespace

// Without -d: tab for a file named as tab-separated, ';' beside decimal commas.
void resolve_delimiter(Options& o) {
    if (o.delimiter_given) return;
    // The name is asked first, so a .tsv file keeps tabs even with decimal commas.
    if (tab_separated_name(o.input))
        o.delimiter = '\t';
    else if (o.decimal == DecimalSeparator::comma)
        o.delimiter = ';';
}

DialectGiven dialect_given(const Options& o) {
    DialectGiven given;
    given.delimiter = o.delimiter;
    given.delimiter_given = o.delimiter_given;
    given.decimal_comma = o.decimal == DecimalSeparator::comma;
    given.ragged = o.ragged;
    given.header = o.input_header;
    given.skip = o.skip;
    given.comment = o.comment;
    return given;
}

void set_dialect(const Dialect& d, Options& o) {
    o.delimiter = d.delimiter;
    if (d.decimal_comma_found) o.decimal = DecimalSeparator::comma;
    o.preamble = d.preamble;
    o.row_names = d.row_names;
}

Dialect resolve_dialect(ByteSource& decoded, Options& o) {
    bool whole = false;
    const std::string sample = dialect_sample(decoded, whole);
    const Dialect d = sniff_dialect(sample, whole, dialect_given(o));
    if (d.preamble_past_sample)
        throw InputError(std::string(o.skip ? "--skip" : "--comment") + " skips all of the first " +
                         std::to_string(dialect_sample_bytes >> 10) +
                         " KiB, as far as lines above the header are looked for");
    if (d.ambiguous[0])
        throw InputError(
            "the first records read alike with the delimiter " + delimiter_word(d.ambiguous[0]) +
            " and with " + delimiter_word(d.ambiguous[1]) + ": give " +
            delimiter_option(d.ambiguous[0]) + " or " + delimiter_option(d.ambiguous[1]));
    set_dialect(d, o);
    return d;
}

InputEncoding resolve_encoding(ByteSource& raw, const Options& o) {
    if (o.input_encoding) return {*o.input_encoding, ""};
    if (std::string marked = byte_order_mark_encoding(raw); !marked.empty())
        return {std::move(marked), "byte-order mark"};
    if (std::string patterned = nul_pattern_encoding(raw); !patterned.empty())
        return {std::move(patterned), "NUL bytes"};
    return {default_input_encoding, ""};
}

std::string InputEncoding::said() const {
    if (found_by == "byte-order mark") return name + " by its byte-order mark";
    if (found_by == "NUL bytes") return name + " by its NUL bytes (no byte-order mark)";
    return {};
}

std::string output_in_directory(const std::string& input, const std::string& directory) {
    // The input's own directory is dropped: "in/a.csv" with "out" gives "out/a.WK3". back() below
    // needs a directory that is not empty, which parse_options ensures for -O.
    const std::string name = worksheet_name(input);
    const std::string::size_type base = name.find_last_of("/\\");
    const std::string file = base == std::string::npos ? name : name.substr(base + 1);
    const char last = directory.back();
    return directory + (last == '/' || last == '\\' ? "" : "/") + file;
}

std::string output_name(const Options& o) {
    if (o.dry_run) return o.output.value_or("-");  // nothing is written, so none is needed
    return o.output ? *o.output : default_output(o.input);
}

}  // namespace wk3export
