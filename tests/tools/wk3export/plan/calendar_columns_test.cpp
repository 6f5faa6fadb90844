// The data set's date and time columns counted by the engine's own rule.
#include <gtest/gtest.h>

#include "tools/wk3export/plan/calendar_columns.h"

namespace wk3export {
namespace calendar_cases {
namespace {

TEST(CalendarFormatName, IsEveryNameTheEngineClassifiesAndNoOther) {
    for (const char* name : {"DATE", "MMDDYY", "DDMMYY", "YYQR", "WORDDATX", "JULIAN", "TIME",
                             "HHMM", "MMSS", "DATETIME", "TOD", "MMDDYY  "})
        EXPECT_TRUE(calendar_format_name(name)) << name;
    for (const char* name : {"", "date", "Mmddyy", "COMMA", "MMDDYY10", " DATE", "DATE9", "TO"})
        EXPECT_FALSE(calendar_format_name(name)) << name;
}

TEST(CalendarColumns, CountsSelectedNumericColumnsOnly) {
    DataSet ds;
    auto column = [](const char* format, char type, std::int16_t selected) {
        standin::Column c;
        c.format = format;
        c.type = type;
        c.selected = selected;
        return c;
    };
    ds.columns = {column("MMDDYY", 'N', 1), column("TOD", 'N', 1), column("DATE", 'C', 1),
                  column("DATE", 'N', 0), column("COMMA", 'N', 1)};
    EXPECT_EQ(calendar_columns(ds), 2);
}

}  // namespace
}  // namespace calendar_cases
}  // namespace wk3export
