#include "core/encoding/code_page_choice.h"

#include <string>

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// What the documentation offers works in every build, iconv or not.
TEST(CodePageChoice, TheOfferedNamesNeedNoIconv) {
    ASSERT_FALSE(built_in_code_pages().empty());
    for (std::string_view name : built_in_code_pages())
        EXPECT_NE(choose_code_page(std::string(name)), CodePageChoice::by_iconv) << name;
    EXPECT_EQ(choose_code_page("None"), CodePageChoice::bytes_as_they_are);
    EXPECT_EQ(choose_code_page("ibm850"), CodePageChoice::built_in_cp850);
}

}  // namespace
}  // namespace wk3export
