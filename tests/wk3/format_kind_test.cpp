// Column kinds from format names, and the SS_MISS option.
#include "wk3/format_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine/bytes.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "host/context.h"
#include "host/host.h"
#include "tests/support/service_vector_test.h"

namespace {

using namespace wk3;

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
    for (const char* name : {"DATETIME", "TOD"}) {
        EXPECT_EQ(kind_of(name), wk3_kind_datetime) << name;
    }
}

TEST(FormatKind, UnlistedNamesArePlain) {
    const std::string plain[] = {
        "",      "date",  "Date",         "YYQRX",  "DAT",
        "DATEX", "DA TE", " DATE",        "TIMEX",  "TO",
        "MMS",   "BEST",  "DATETIMEXYZW", "HHMMSS", std::string("DATE\0", 5),  // a NUL is no blank
    };
    for (const auto& name : plain) EXPECT_EQ(kind_of(name), wk3_kind_plain) << name;
}

using Columns = wk3test::ServiceVectorTest<>;

TEST_F(Columns, KindByteSitsAtTheDescriptorAndOthersAreUntouched) {
    standin::Context context(host_, "x",
                             {{.name = "A", .format = "DATE"},
                              {.name = "B", .format = "TIME", .selected = 0},
                              {.name = "C", .type = 'C', .format = "TOD"},
                              {.name = "D", .format = "DATE", .selected = -1},
                              {.name = "E", .format = "BEST"},
                              {.name = "F", .format = "TIME", .selected = 2}});
    std::uint8_t kinds[6];
    std::memset(kinds, 0xEE, sizeof kinds);
    wk3_ctl block{};
    block.kinds = kinds;
    EXPECT_EQ(wk3_classify_columns(context.get(), &block), 3);
    const std::uint8_t expected[6] = {1, 0xEE, 3, 0xEE, 0, 0xEE};
    EXPECT_EQ(std::memcmp(kinds, expected, 6), 0);
}

struct OptionCase {
    std::optional<std::string> value;  // none: the option has no value
    bool nulls;
};

using MissingOption =
    wk3test::ServiceVectorTest<::testing::TestWithParam<std::tuple<OptionCase, bool>>>;

TEST_P(MissingOption, SetsNullsForLeadingPartsOfNulls) {
    const auto& [c, charset] = GetParam();
    host_.set_charset(charset);
    if (c.value) host_.set_option("SS_MISS", *c.value);
    standin::Context context(host_, "x", {{.name = "A"}});
    wk3_read_missing_option(context.get());
    EXPECT_EQ((context.option_flags() & layout::option_nulls) != 0, c.nulls);
    EXPECT_EQ(context.option_flags() & ~layout::option_nulls, 0u);
    // The host's own upper-casing is used exactly when it has a character set.
    bool translated = c.value && !c.value->empty();
    EXPECT_EQ(host_.call_count(standin::Service::upcase), charset && translated ? 1 : 0);
}

TEST_P(MissingOption, NeverClearsTheBit) {
    const auto& [c, charset] = GetParam();
    host_.set_charset(charset);
    if (c.value) host_.set_option("SS_MISS", *c.value);
    standin::Context context(host_, "x", {{.name = "A"}});
    store_u32(context.bytes(), layout::context::option_flags, 0x104);
    wk3_read_missing_option(context.get());
    EXPECT_EQ(context.option_flags(), 0x104u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingOption,
    ::testing::Combine(::testing::Values(OptionCase{"NULLS", true}, OptionCase{"nulls", true},
                                         OptionCase{"NuLl", true}, OptionCase{"nul", true},
                                         OptionCase{"NU", true}, OptionCase{"N", true},
                                         OptionCase{"n", true}, OptionCase{"", true},
                                         OptionCase{"NULLSX", false}, OptionCase{"NULLS ", false},
                                         OptionCase{std::string("NULLS\0", 6), false},
                                         OptionCase{"X", false}, OptionCase{"UL", false},
                                         OptionCase{" N", false}, OptionCase{"ZERO", false},
                                         OptionCase{std::nullopt, false}),
                       ::testing::Bool()));

}  // namespace
