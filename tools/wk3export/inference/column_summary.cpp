#include "tools/wk3export/inference/column_summary.h"

#include <nlohmann/json.hpp>

#include "common/text.h"

namespace wk3export {
namespace {

// The first test that applies gives the advice, so the order matters: dates come before numbers,
// and a long integer is reported as such even if it also starts with a zero. Empty means the value
// needs no explanation, being no number as the column reads them.
std::string reason(const ColumnDecision& c, const std::string& text) {
    const std::string& col = c.col.empty() ? c.name : c.col;
    if (c.dates_dmy && c.dates_mdy)
        return "dates in day-month-year or month-day-year order: give --date-order DMY or MDY";
    if (c.dates_dmy) return "dates in day-month-year order: give --date-order DMY";
    if (c.dates_mdy) return "dates in month-day-year order: give --date-order MDY";
    // Advised only when the value fails with a point and reads with a comma, so a number valid
    // both ways does not get this advice.
    if (c.decimal == DecimalSeparator::point && !parse_written_number(text) &&
        parse_written_number(text, DecimalSeparator::comma))
        return "a decimal comma: give --decimal-comma";
    if (inexact_integer(text))
        return "an integer of more digits than a number holds exactly, as identifiers have: "
               "--type " +
               col + "=N reads numbers, rounded";
    if (!parse_written_number(text, c.decimal)) return {};
    if (leading_zero(text))
        return "a leading zero, as identifiers have: --type " + col + "=N reads numbers";
    // What remains is a number with none of the troubles above, such as a plain 5 in a column of
    // percentages.
    return "a number written unlike the others of the column: --type " + col + "=N reads them all";
}

// Values in the summary are cut at this many bytes, at a character's start.
constexpr std::size_t shown_bytes = 40;

}  // namespace

std::string shown_value(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size() && out.size() < shown_bytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!common::append_escaped_control(c, out)) out += static_cast<char>(c);
    }
    // Not inside a character: continuation bytes go with the one they follow.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        out += text[i++];
    if (i < text.size()) out += "...";
    return out;
}

// The style matters for numeric columns only, and a grouped number is still just "number".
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

namespace {

// The worksheet keeps the low byte of a column's width.
std::size_t shown_width(const ColumnDecision& c) { return c.width & 0xFF; }

// "because of '02134' on line 2 (...)", or empty.
std::string made_text_reason(const ColumnDecision& c) {
    if (c.type != ColumnType::character || !c.made_text) return {};
    std::string text = "because of '" + shown_value(c.made_text->text) + "' on line " +
                       std::to_string(c.made_text->line);
    // The advice is worked out from the raw text, since the escaped and cut form might no longer
    // read as the same number.
    std::string why = reason(c, c.made_text->text);
    if (!why.empty()) text += " (" + why + ")";
    return text;
}

}  // namespace

std::string summary_line(const ColumnDecision& c) {
    const std::string renamed = c.worksheet_name.empty() ? "" : " \xE2\x86\x92 " + c.worksheet_name;
    std::string line = "column " + std::to_string(c.field) + " (" + c.name + renamed +
                       "): " + decision_word(c.type, c.style) + ", width " +
                       std::to_string(shown_width(c));
    // The low byte alone would puzzle a reader: a width of 300 shows as 44, so the full 300 is
    // given as well.
    if (shown_width(c) != c.width)
        line += " as the worksheet shows it (its labels have up to " + std::to_string(c.width) +
                " bytes)";
    if (c.missing > 0) {
        line += ", " + std::to_string(c.missing) + " missing";
        // The first marker opens the bracket, later ones close the quote before them, and the last
        // closes the bracket: NA and - give ('NA', '-'). Without markers only the count appears.
        for (std::size_t i = 0; i < c.markers.size(); ++i)
            line += (i == 0 ? " ('" : "', '") + shown_value(c.markers[i]) +
                    (i + 1 == c.markers.size() ? "')" : "");
    }
    if (!c.date_format.empty()) line += ", read with --date-format " + c.date_format;
    // Zero means no such years were met. A pivot of 1930 is shown as 1930 to 2029, the hundred
    // years that two digits can name.
    if (c.two_digit_years_from > 0)
        line += ", two-digit years read as " + std::to_string(c.two_digit_years_from) + " to " +
                std::to_string(c.two_digit_years_from + 99) + " (--century-pivot)";
    const std::string why = made_text_reason(c);
    if (!why.empty()) line += ", " + why;
    return line;
}

std::string summary_json(const ColumnDecision& c) {
    // The ordered form keeps the keys in the order they are set here.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["field"] = c.field;
    o["name"] = c.name;
    if (!c.worksheet_name.empty()) o["worksheet_name"] = c.worksheet_name;
    o["type"] = decision_word(c.type, c.style);
    o["format"] = c.format;
    o["width"] = shown_width(c);
    o["missing"] = c.missing;
    // Markers go in raw, not through shown_value: JSON does its own escaping, and scripts get them
    // uncut.
    o["markers"] = c.markers;
    if (!c.date_format.empty()) o["date_format"] = c.date_format;
    if (c.two_digit_years_from > 0) o["two_digit_years_from"] = c.two_digit_years_from;
    const std::string why = made_text_reason(c);
    // The key is present even without a reason: a default-made value is null, where an empty
    // string would be written as "".
    o["reason"] = why.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(why);
    // Names and values come from the file: bytes that are no UTF-8 are replaced.
    return o.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace wk3export
