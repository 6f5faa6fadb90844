/*
 * Pins which field texts count as no value, first under the standard set and then under sets
 * parsed from a list; a list replaces the standard markers, yet blank text stays missing.
 */
#include "tools/wk3export/inference/missing_markers.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(MissingMarkers, TheStandardSetIsWhatExportersWriteForNoValue) {
    const MissingMarkers& m = MissingMarkers::standard();
    for (const char* t :
         {"", "  ", ".", " . ", "NA", "N/A", "#N/A", "NULL", "null", "\\N", "NaN", "nan", " NA "})
        EXPECT_TRUE(m.missing(t)) << t;
    for (const char* t : {"0", "..", "na", "Null", "N", "NAN", "n/a", "NA NA"})
        EXPECT_FALSE(m.missing(t)) << t;
    EXPECT_EQ(m.match(""), 0);
    EXPECT_EQ(m.marker(m.match("NULL")), "NULL");
    EXPECT_FALSE(m.in_text());
}

TEST(MissingMarkers, AListReplacesTheSetAndCountsInText) {
    const MissingMarkers m = MissingMarkers::from_list("-, n/a ,'',?");
    EXPECT_TRUE(m.in_text());
    for (const char* t : {"-", "n/a", "?", ""}) EXPECT_TRUE(m.missing(t)) << t;
    for (const char* t : {".", "NA", "NULL", "--"}) EXPECT_FALSE(m.missing(t)) << t;
    // Three, not four: the quoted empty entry adds no marker of its own, as blank text is missing
    // even under the list "none".
    EXPECT_EQ(m.size(), 3u);
    const MissingMarkers none = MissingMarkers::from_list("none");
    EXPECT_TRUE(none.missing(" "));
    EXPECT_FALSE(none.missing("."));
    EXPECT_EQ(none.size(), 0u);
    // A marker of 65 characters is refused by exception, not cut short.
    EXPECT_THROW(MissingMarkers::from_list(std::string(65, 'x')), std::invalid_argument);
}

}  // namespace
}  // namespace wk3export
