// The input's dialect, decided once from a sample of its first records before
// any value is read: the delimiter, a decimal comma, lines above the header
// and a nameless first column of row names. That column keeps the empty name
// R's write.csv gives it, which the tool wrote before and R's write_wk3()
// writes too. The sample is read as CSV with
// each candidate delimiter, so quoted fields count as one whatever they hold.
//
// The default delimiter stands wherever it reads the sample as before (rows
// of the header's width, more than one): a file that converted keeps its
// bytes. Only where it fails, or finds one column alone, is another taken:
// the one of ',' ';' tab '|' blank that gives every record after the header
// the same count of more than one; two such are an ambiguity, refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/wk3export/input/byte_source.h"

namespace wk3export {

// The sample: at most this many bytes, cut at the last line break outside
// quotes, and at most this many records of it.
constexpr std::size_t dialect_sample_bytes = 64u << 10;
constexpr std::size_t dialect_sample_records = 200;

// Lines above a header found as such, at most.
constexpr std::size_t most_preamble_lines = 20;

// What the command line has fixed; the sniffer decides only the rest.
struct DialectGiven {
    char delimiter = ',';             // the default as resolved, or -d
    bool delimiter_given = false;     // -d
    bool decimal_comma = false;       // --decimal-comma
    bool ragged = false;              // --ragged: short rows are no inconsistency
    bool header = true;               // not --no-header
    std::optional<std::size_t> skip;  // --skip N
    std::optional<char> comment;      // --comment C
};

enum class RowNames {
    none,
    short_header,  // the header one field short of the rows (R's write.table)
    unnamed,       // the header's first name empty (R's write.csv, pandas' index)
};

struct Preamble {
    std::uint64_t bytes = 0;  // before the header's first byte
    int lines = 0;
};

struct Dialect {
    char delimiter = ',';
    bool delimiter_found = false;      // not the default
    bool decimal_comma_found = false;  // a found ';' whose numbers have commas
    Preamble preamble;
    bool preamble_found = false;  // not by --skip or --comment
    // --skip or --comment skip all of a sample that is not the whole input:
    // where they end is not known.
    bool preamble_past_sample = false;
    RowNames row_names = RowNames::none;
    // Two delimiters equally consistent: both, for the refusal; else 0.
    char ambiguous[2] = {0, 0};
};

// The first bytes of the source, as the sniffer takes them; the source is
// rewound. `whole` tells whether they are all of it.
std::string dialect_sample(ByteSource& source, bool& whole);

Dialect sniff_dialect(std::string_view sample, bool whole, const DialectGiven& given);

// "','", "';'", "tab", "'|'", "blank": a delimiter as the tool names it.
std::string delimiter_word(char delimiter);
// The -d that chooses it: "-d ';'", "-d tab", "-d ' '".
std::string delimiter_option(char delimiter);

// What was found, for the summary ("delimiter ';' (found), decimal comma
// (found), 1 line skipped"); empty when nothing was.
std::string dialect_said(const Dialect& dialect);

}  // namespace wk3export
