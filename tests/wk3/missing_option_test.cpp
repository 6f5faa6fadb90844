// The SS_MISS option.
#include "wk3/missing_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "engine/bytes.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "host/context.h"
#include "host/host.h"
#include "tests/support/service_vector_test.h"

namespace {

using namespace wk3;

// A missing value and a given one are separate cases, because an option that has no value must
// leave the flag off.
struct OptionCase {
    std::optional<std::string> value;  // none: the option has no value
    bool nulls;
};

using MissingOption =
    wk3test::ServiceVectorTest<::testing::TestWithParam<std::tuple<OptionCase, bool>>>;

// Each value is tried with and without a host character set, because the upper-casing takes a
// different path in each while the result must be the same.
TEST_P(MissingOption, SetsNullsForLeadingPartsOfNulls) {
    const auto& [c, charset] = GetParam();
    host_.set_charset(charset);
    if (c.value) host_.set_option("SS_MISS", *c.value);
    standin::Context context(host_, "x", {{.name = "A"}});
    wk3_read_missing_option(context.get());
    EXPECT_EQ((context.option_flags() & layout::option_nulls) != 0, c.nulls);
    // No other flag may change as a side effect of reading the option.
    EXPECT_EQ(context.option_flags() & ~layout::option_nulls, 0u);
    // The host's own upper-casing is used exactly when it has a character set.
    bool translated = c.value && !c.value->empty();
    EXPECT_EQ(host_.call_count(standin::Service::upcase), charset && translated ? 1 : 0);
}

// The function may set the flag but not take it back, so a value that does not match leaves an
// earlier setting alone.
TEST_P(MissingOption, NeverClearsTheBit) {
    const auto& [c, charset] = GetParam();
    host_.set_charset(charset);
    if (c.value) host_.set_option("SS_MISS", *c.value);
    standin::Context context(host_, "x", {{.name = "A"}});
    // The preset holds the nulls bit together with another one. A matching value therefore adds
    // nothing, and both bits must survive in each case.
    store_u32(context.bytes(), layout::context::option_flags, 0x104);
    wk3_read_missing_option(context.get());
    EXPECT_EQ(context.option_flags(), 0x104u);
}

// A value matches when it is a leading part of NULLS in either case: "nul" does, while "UL" starts
// in the wrong place. Nothing is trimmed, so a blank before or after the word spoils the match.
// The value with a trailing NUL is built with an explicit length of 6, since the literal alone
// would end at the NUL and be taken as plain NULLS.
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
