// RFC 4180 CSV: quoted fields with embedded delimiters, quotes and line
// breaks, CRLF or LF records, an optional UTF-8 byte-order mark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/wk3export/input_error.h"

namespace wk3export {

struct Field {
    std::string text;  // unquoted content
    Position start;    // of the first content character (after an opening quote)
    bool quoted = false;
};
using CsvRow = std::vector<Field>;

// Every record of the input, the first one included. Throws InputError for an
// empty input, a NUL byte, an unterminated quote, text after a closing quote,
// and a record whose field count differs from the first record's.
std::vector<CsvRow> read_csv(const std::string& bytes, char delimiter = ',');

// Where byte `offset` of a field's text stands in the file.
Position position_in_field(const Field& field, std::size_t offset);

}  // namespace wk3export
