/*
 * Writes the line that tells what a column became: its type word, width, missing values, the
 * century of two-digit years and, for a text column, the value that made it text. summary_line
 * adds the parts that apply, and reason() supplies the advice on which option would have read that
 * value otherwise.
 */
#include "tools/wk3export/column_summary.h"

namespace wk3export {
namespace {

// The first test that matches gives the advice, so the order counts. An empty result means there
// is nothing to suggest.
std::string reason(const ColumnDecision& c, const std::string& text) {
    // Both flags together mean that the order is open, so this comes before the tests of one flag.
    if (c.dates_dmy && c.dates_mdy)
        return "dates in day-month-year or month-day-year order: give --date-order DMY or MDY";
    if (c.dates_dmy) return "dates in day-month-year order: give --date-order DMY";
    if (c.dates_mdy) return "dates in month-day-year order: give --date-order MDY";
    // Needs both parses: the text must fail with a point and succeed with a comma, or the option
    // would not help.
    if (c.decimal == DecimalSeparator::point && !parse_written_number(text) &&
        parse_written_number(text, DecimalSeparator::comma))
        return "a decimal comma: give --decimal-comma";
    if (inexact_integer(text))
        return "an integer of more digits than a number holds exactly, as identifiers have: "
               "--type " +
               c.name + "=N reads numbers, rounded";
    // The two pieces of advice below offer --type COL=N, which suits only text that reads as a
    // number.
    if (!parse_written_number(text, c.decimal)) return {};
    if (leading_zero(text))
        return "a leading zero, as identifiers have: --type " + c.name + "=N reads numbers";
    return "a number written unlike the others of the column: --type " + c.name +
           "=N reads them all";
}

}  // namespace

// The style matters for numeric columns; other types ignore it.
const char* decision_word(ColumnType type, NumberStyle style) {
    switch (type) {
        case ColumnType::numeric:
            if (style == NumberStyle::percent) return "percent";
            if (style == NumberStyle::currency) return "currency";
            return "number";
        case ColumnType::date: return "date";
        case ColumnType::time: return "time";
        case ColumnType::datetime: return "datetime";
        case ColumnType::character: return "text";
    }
    return "?";
}

std::string summary_line(const ColumnDecision& c) {
    std::string line = "column " + std::to_string(c.field) + " (" + c.name +
                       "): " + decision_word(c.type, c.style) + ", width " +
                       std::to_string(c.width);
    if (c.missing > 0) {
        line += ", " + std::to_string(c.missing) + " missing";
        // The first marker opens the bracket and the last closes it: 3 missing with NA and '.'
        // gives ", 3 missing ('NA', '.')". With no markers the count stands alone.
        for (std::size_t i = 0; i < c.markers.size(); ++i)
            line +=
                (i == 0 ? " ('" : "', '") + c.markers[i] + (i + 1 == c.markers.size() ? "')" : "");
    }
    // 0 means that there is no such range to tell. A start of 1950 gives "1950 to 2049".
    if (c.two_digit_years_from > 0)
        line += ", two-digit years read as " + std::to_string(c.two_digit_years_from) + " to " +
                std::to_string(c.two_digit_years_from + 99) + " (--century-pivot)";
    // A text column without a value that made it so ends here as well.
    if (c.type != ColumnType::character || !c.made_text) return line;
    line += ", because of '" + c.made_text->text + "' on line " + std::to_string(c.made_text->line);
    std::string why = reason(c, c.made_text->text);
    if (!why.empty()) line += " (" + why + ")";
    return line;
}

}  // namespace wk3export
