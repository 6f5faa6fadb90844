// What the tool decided for each column, said to the user in one line: its
// type, its width, and for a column that fell back to text the value that
// made it text, with the reason when it is not plain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wk3export/inference/column_inference.h"

namespace wk3export {

struct ColumnDecision {
    int field = 1;               // counted from 1
    std::string name;            // as the CSV has it
    std::string worksheet_name;  // the name --rename or --fix-names gave it, if any
    std::string col;             // what names it in advice, when not its name
    ColumnType type = ColumnType::numeric;
    NumberStyle style = NumberStyle::plain;  // of a numeric column
    std::string format = "general";          // as --format names it
    std::size_t width = 8;
    // For a column that inference made text: the first value after which
    // nothing else was possible, and its line.
    struct Value {
        int line = 0;
        std::string text;
    };
    std::optional<Value> made_text;
    bool dates_dmy = false, dates_mdy = false;  // it would be dates in that order
    std::string date_format;                    // the --date-format it was read with
    int two_digit_years_from = 0;               // of a calendar column that had them: the pivot
    long missing = 0;                           // missing values, whatever their form
    std::vector<std::string> markers;           // the markers among them, as written
    DecimalSeparator decimal = DecimalSeparator::point;
};

// A value as the summary shows it: control characters escaped (\n, \t,
// \x01), cut after 40 bytes with "...".
std::string shown_value(std::string_view text);

// The summary's word for a type: number, percent, currency, date, time, datetime, text.
const char* decision_word(ColumnType type, NumberStyle style);

// "column 1 (zip): text, width 5, because of '02134' on line 2 (...)";
// "column 2 (Ozone): number, width 8, 3 missing ('NA')";
// "column 3 (O3 → Ozone): number, width 8" when renamed.
std::string summary_line(const ColumnDecision& column);

// The same as one JSON object, for scripts: {"field", "name", "type",
// "format", "width" (as the worksheet shows it), "missing", "markers",
// "reason" (null for none)}, and "worksheet_name" when renamed.
std::string summary_json(const ColumnDecision& column);

}  // namespace wk3export
