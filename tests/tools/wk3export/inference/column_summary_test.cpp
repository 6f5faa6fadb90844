/*
 * Builds ColumnDecision values by hand, with no inference run, and compares the sentence
 * summary_line makes of each one character for character. The sentence grows from left to right:
 * column number and name, type word, width, then missing values, the year range or the value that
 * made the column text, with a hint at the option that would change the outcome. The helpers
 * behind it, decision_word and shown_value, are also tested directly.
 */
#include "tools/wk3export/inference/column_summary.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// A text column blamed on `value`, with 7 as its line number; tests change single fields from
// here.
ColumnDecision text_column(const char* value) {
    ColumnDecision c;
    c.field = 2;
    c.name = "code";
    c.type = ColumnType::character;
    c.width = 5;
    c.made_text = ColumnDecision::Value{7, value};
    return c;
}

TEST(ColumnSummary, OneLinePerColumn) {
    struct Case {
        ColumnDecision column;
        const char* line;
    };
    // Only the name and style are set, so the expected "column 1" and "width 8" also pin the
    // defaults of a ColumnDecision.
    ColumnDecision percent;
    percent.name = "rate";
    percent.style = NumberStyle::percent;
    ColumnDecision grouped;
    grouped.field = 3;
    grouped.name = "pop";
    grouped.style = NumberStyle::grouped;
    ColumnDecision time;
    time.name = "t";
    time.type = ColumnType::time;
    ColumnDecision forced_text = text_column("x");
    // Without a value to blame, the line ends after the width.
    forced_text.made_text.reset();
    ColumnDecision dmy = text_column("31.12.2024");
    dmy.dates_dmy = true;
    ColumnDecision both = text_column("01/02/2024");
    both.dates_dmy = both.dates_mdy = true;
    ColumnDecision mdy = text_column("12/31/2024");
    mdy.dates_mdy = true;
    ColumnDecision european = text_column("1,5");
    // With a comma as the separator already, the decimal-comma hint that "1,99" gets below would
    // be pointless, so "01,5" is explained by its leading zero.
    european.decimal = DecimalSeparator::comma;
    european.made_text->text = "01,5";
    const Case cases[] = {
        {percent, "column 1 (rate): percent, width 8"},
        {grouped, "column 3 (pop): number, width 8"},
        {time, "column 1 (t): time, width 8"},
        {forced_text, "column 2 (code): text, width 5"},
        {text_column("n/a"), "column 2 (code): text, width 5, because of 'n/a' on line 7"},
        {text_column("007"),
         "column 2 (code): text, width 5, because of '007' on line 7 (a leading zero, as "
         "identifiers have: --type code=N reads numbers)"},
        {text_column("5%"),
         "column 2 (code): text, width 5, because of '5%' on line 7 (a number written unlike "
         "the others of the column: --type code=N reads them all)"},
        {dmy,
         "column 2 (code): text, width 5, because of '31.12.2024' on line 7 (dates in "
         "day-month-year order: give --date-order DMY)"},
        {mdy,
         "column 2 (code): text, width 5, because of '12/31/2024' on line 7 (dates in "
         "month-day-year order: give --date-order MDY)"},
        {both,
         "column 2 (code): text, width 5, because of '01/02/2024' on line 7 (dates in "
         "day-month-year or month-day-year order: give --date-order DMY or MDY)"},
        {text_column("1,99"),
         "column 2 (code): text, width 5, because of '1,99' on line 7 (a decimal comma: give "
         "--decimal-comma)"},
        {european,
         "column 2 (code): text, width 5, because of '01,5' on line 7 (a leading zero, as "
         "identifiers have: --type code=N reads numbers)"},
    };
    for (const Case& c : cases) EXPECT_EQ(summary_line(c.column), c.line);
}

// The style matters only for numeric columns: a character column marked percent is still "text".
// Grouped numbers get the same word as plain ones.
TEST(ColumnSummary, TypeWords) {
    EXPECT_STREQ(decision_word(ColumnType::numeric, NumberStyle::plain), "number");
    EXPECT_STREQ(decision_word(ColumnType::numeric, NumberStyle::grouped), "number");
    EXPECT_STREQ(decision_word(ColumnType::numeric, NumberStyle::currency), "currency");
    EXPECT_STREQ(decision_word(ColumnType::date, NumberStyle::plain), "date");
    EXPECT_STREQ(decision_word(ColumnType::datetime, NumberStyle::plain), "datetime");
    EXPECT_STREQ(decision_word(ColumnType::character, NumberStyle::percent), "text");
}

}  // namespace
}  // namespace wk3export

namespace wk3export {
namespace {

// Forty characters pass whole and the forty-first brings the cut and the dots. In the accented
// case the two-byte character starts at byte 40, so it is kept entire and 41 bytes stand before
// the dots.
TEST(ColumnSummary, ValuesAreShownEscapedAndCut) {
    EXPECT_EQ(shown_value("a\tb\nc\r\x01\x7F"), "a\\tb\\nc\\r\\x01\\x7f");
    EXPECT_EQ(shown_value(std::string(40, 'x')), std::string(40, 'x'));
    EXPECT_EQ(shown_value(std::string(41, 'x')), std::string(40, 'x') + "...");
    // A character is not cut in two.
    EXPECT_EQ(shown_value(std::string(39, 'x') + "\xC3\xA9z"),
              std::string(39, 'x') + "\xC3\xA9...");
    // The limit applies to the escaped form. The newline counts as the two characters it is shown
    // as, so the text up to "tail" comes to exactly 40.
    ColumnDecision c = text_column("line one\nline two, and then a long tail of words");
    EXPECT_EQ(summary_line(c),
              "column 2 (code): text, width 5, because of 'line one\\nline two, and then a long "
              "tail..."
              "' on line 7");
}

// A wide column reports the width the worksheet shows, 44 here, and keeps the real label length of
// 300 bytes in brackets.
TEST(ColumnSummary, WidthAsTheWorksheetShowsItAndMissingValues) {
    ColumnDecision c = text_column("x");
    c.width = 300;
    EXPECT_EQ(summary_line(c),
              "column 2 (code): text, width 44 as the worksheet shows it (its labels have up to "
              "300 bytes), because of 'x' on line 7");
    ColumnDecision n;
    n.name = "Ozone";
    // The count and the markers are separate fields: three values are missing under two spellings,
    // and once the list is cleared the count still appears, without brackets.
    n.missing = 3;
    n.markers = {"NA", "\\N"};
    EXPECT_EQ(summary_line(n), "column 1 (Ozone): number, width 8, 3 missing ('NA', '\\N')");
    n.markers.clear();
    EXPECT_EQ(summary_line(n), "column 1 (Ozone): number, width 8, 3 missing");
    ColumnDecision d;
    d.name = "d";
    d.type = ColumnType::date;
    // The pivot is the first year of a hundred-year window, so 1950 reads as 1950 to 2049.
    d.two_digit_years_from = 1950;
    EXPECT_EQ(summary_line(d),
              "column 1 (d): date, width 8, two-digit years read as 1950 to 2049 "
              "(--century-pivot)");
}

}  // namespace
}  // namespace wk3export
