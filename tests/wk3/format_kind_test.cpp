// Column kinds from format names.
#include "wk3/format_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/context.h"
#include "host/host.h"
#include "tests/support/service_vector_test.h"

namespace {

using namespace wk3;

// The classifier reads a name field of fixed width, padded with blanks, so the helper builds one.
// A name may have at most 12 characters, because the copy does not check its length.
std::uint8_t kind_of(const std::string& name) {
    unsigned char field[12];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, name.data(), name.size());
    return wk3_format_kind(field);
}

TEST(FormatKind, EveryListedNameHasItsListsKind) {
    const char* dates[] = {"DATE",     "DAY",     "DDMMYY",   "DOWNAME",  "JULDAY",
                           "JULIAN",   "MMDDYY",  "MMYY",     "MONNAME",  "MONTH",
                           "MONYY",    "NENGO",   "QTR",      "QTRR",     "WEEKDATE",
                           "WEEKDATX", "WEEKDAY", "WORDDATE", "WORDDATX", "YEAR",
                           "YYMM",     "YYMMDD",  "YYMON",    "YYQ",      "YYQR"};
    for (const char* name : dates) EXPECT_EQ(kind_of(name), wk3_kind_date) << name;
    for (const char* name : {"HHMM", "HOUR", "MMSS", "TIME"}) {
        EXPECT_EQ(kind_of(name), wk3_kind_time) << name;
    }
    // TOD belongs with the datetime formats and not with the time formats above, although its name
    // suggests a time of day.
    for (const char* name : {"DATETIME", "TOD"}) {
        EXPECT_EQ(kind_of(name), wk3_kind_datetime) << name;
    }
}

// A name must match in full and in upper case. Shortened, lengthened and lower-case forms fall
// back to plain, as does a name that starts with a blank or holds one inside. "DATETIMEXYZW" fills
// all 12 bytes, so the comparison has to cope with a field without a trailing blank.
TEST(FormatKind, UnlistedNamesArePlain) {
    const std::string plain[] = {
        "",      "date",  "Date",         "YYQRX",  "DAT",
        "DATEX", "DA TE", " DATE",        "TIMEX",  "TO",
        "MMS",   "BEST",  "DATETIMEXYZW", "HHMMSS", std::string("DATE\0", 5),  // a NUL is no blank
    };
    for (const auto& name : plain) EXPECT_EQ(kind_of(name), wk3_kind_plain) << name;
}

using Columns = wk3test::ServiceVectorTest<>;

// A kind is stored at the column's own position among all columns, not at its position among the
// selected ones. The selection values 0, -1 and 2 all leave a column out, so A, C and E make the
// returned count of 3.
TEST_F(Columns, KindByteSitsAtTheDescriptorAndOthersAreUntouched) {
    standin::Context context(host_, "x",
                             {{.name = "A", .format = "DATE"},
                              {.name = "B", .format = "TIME", .selected = 0},
                              {.name = "C", .type = 'C', .format = "TOD"},
                              {.name = "D", .format = "DATE", .selected = -1},
                              {.name = "E", .format = "BEST"},
                              {.name = "F", .format = "TIME", .selected = 2}});
    std::uint8_t kinds[6];
    // The filler is none of the kinds expected here, so a byte written for a column that is left
    // out would be noticed.
    std::memset(kinds, 0xEE, sizeof kinds);
    wk3_ctl block{};
    block.kinds = kinds;
    EXPECT_EQ(wk3_classify_columns(context.get(), &block), 3);
    // C is a character column and still gets the datetime kind 3 from TOD, so the format name
    // decides and not the column type.
    const std::uint8_t expected[6] = {1, 0xEE, 3, 0xEE, 0, 0xEE};
    EXPECT_EQ(std::memcmp(kinds, expected, 6), 0);
}

}  // namespace
