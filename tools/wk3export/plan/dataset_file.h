// The data-set file: the host's exact view of one data set in JSON, handed to
// the engine as it stands (no inference, no limits of the tool's own).
//
// {"name": "out/report", "filerefs": {"MYOUT": "x.wk3"}, "header": false,
//  "rows_expected": -1, "row_cap": 0, "dbcs": false, "options": {"SS_MISS": "NULLS"},
//  "columns": [{"name": "AGE", "type": "N", "length": 8, "format": "DATE",
//               "format_type": 7, "decimals": 0, "special": 130, "selected": 1}],
//  "rows": [[value per selected column], ...]}
//
// Numeric values: a number, null (missing: a quiet NaN), "NaN", "Infinity",
// "-Infinity" or "-0". Character values: a string (blank padded to the column's
// length, which is the value length) or {"text": "...", "length": N}.
#pragma once

#include <string>

#include "core/data_set/data_set.h"
#include "tools/wk3export/input/input_error.h"

namespace wk3export {

// Every member is checked: a type other than N or C, a format type or
// decimals the format byte cannot hold, a row of the wrong length, a value
// of the wrong kind. Throws InputError located at the JSON error for
// malformed text, and at the member's value, naming it ("columns[0].type:
// ..."), for a well-formed file of the wrong shape.
DataSet parse_data_set(const std::string& json_text);

}  // namespace wk3export
