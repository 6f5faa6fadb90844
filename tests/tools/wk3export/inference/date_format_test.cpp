#include "tools/wk3export/inference/date_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace wk3export {
namespace {

TEST(DateFormat, DirectivesReadTheFormsInferenceCannotKnow) {
    struct Case {
        const char* format;
        const char* text;
        std::optional<CivilDate> date;
        double seconds;
    };
    const Case cases[] = {
        {"%Y%m%d", "20241231", CivilDate{2024, 12, 31}, 0},
        {"%d%m%Y", "31122024", CivilDate{2024, 12, 31}, 0},
        {"%Y-%j", "2024-366", CivilDate{2024, 12, 31}, 0},
        {"%Y-%j", "2023-060", CivilDate{2023, 3, 1}, 0},
        {"%Y-%j", "2023-366", std::nullopt, 0},
        {"%Y-%j", "2024-060", CivilDate{2024, 2, 29}, 0},
        {"%Y-%j", "2024-000", std::nullopt, 0},
        {"%Y-%j", "2024-367", std::nullopt, 0},
        {"%Y%m%d!!", "20240102!!", CivilDate{2024, 1, 2}, 0},
        {"%Y%m%d!!", "20240102!", std::nullopt, 0},
        {"%Y--%m", "2024-02", std::nullopt, 0},
        {"%e %B %Y", " 5 MARCH 2001", CivilDate{2001, 3, 5}, 0},
        {"%d/%b/%y", "07/may/24", CivilDate{2024, 5, 7}, 0},
        {"%Y%m%d %H%M", "20241231 1730", CivilDate{2024, 12, 31}, 17.5 * 3600},
        {"%m/%d/%Y %I:%M %p", "12/31/2024 12:15 am", CivilDate{2024, 12, 31}, 15 * 60},
        {"%Y-%m-%dT%H:%M:%S.%f%z", "2024-12-31T23:30:00.5-01:00", CivilDate{2025, 1, 1}, 1800.5},
        {"%Y%m%d", "20240230", std::nullopt, 0},
        {"%Y%m%d", "202412", std::nullopt, 0},
        {"%Y%m%d", "20241231x", std::nullopt, 0},
        {"%H:%M %p", "13:00 PM", std::nullopt, 0},
        {"%%%Y", "%2024", std::nullopt, 0},  // no month
        {"%% %Y-%m", "% 2024-02", CivilDate{2024, 2, 1}, 0},
    };
    for (const Case& c : cases) {
        const DateFormat f(c.format, default_century_pivot);
        const auto m = f.moment(c.text);
        ASSERT_EQ(m.has_value(), c.date.has_value()) << c.format << " " << c.text;
        if (!m) continue;
        EXPECT_EQ(m->date.year, c.date->year) << c.text;
        EXPECT_EQ(m->date.month, c.date->month) << c.text;
        EXPECT_EQ(m->date.day, c.date->day) << c.text;
        EXPECT_EQ(m->seconds, c.seconds) << c.text;
    }
}

// Formats copied and moved, as a column's survey and the plan hold them,
// read as the one they came from.
TEST(DateFormat, ACopyReadsAsTheOriginal) {
    std::vector<DateFormat> formats;
    for (int i = 0; i < 64; ++i) formats.emplace_back("on %d.%m.%Y at %H h", 1930);
    const DateFormat copied = formats.front();
    formats.push_back(copied);
    for (const DateFormat& f : formats) {
        const auto m = f.moment("on 02.01.2024 at 13 h");
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->date.day, 2);
        EXPECT_EQ(m->seconds, 13 * 3600);
    }
}

TEST(DateFormat, TheDirectivesNameTheColumnsType) {
    EXPECT_EQ(DateFormat("%Y%m%d", 1930).type(), ColumnType::date);
    EXPECT_EQ(DateFormat("%H%M", 1930).type(), ColumnType::time);
    EXPECT_EQ(DateFormat("%y%m%d%H", 1930).type(), ColumnType::datetime);
    EXPECT_EQ(DateFormat("%H%M", 1930).value("0130"), 5400);
    EXPECT_EQ(DateFormat("%Y%m%d", 1930).value("19600102"), 1);
    EXPECT_EQ(DateFormat("%y%m%d", 1950).moment("491231")->date.year, 2049);
    EXPECT_EQ(DateFormat("%H:%M:%S.%f %%%%", 1930).value("10:20:30.5 %%"),
              10 * 3600 + 20 * 60 + 30.5);
    for (const char* bad : {"%Y%q", "%", "%Y%", "plain", "%M:%S:%S", "%Y-%m-%d %Y", "%d %e",
                            "%b %m", "%B%b", "%H %I%p", "%S.%f%f", "%H%z%z", "%I%p%p"})
        EXPECT_THROW(DateFormat(bad, 1930), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace wk3export
