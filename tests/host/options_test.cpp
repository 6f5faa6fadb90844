// Host options, upper-casing, the case-blind compare and the host's messages.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/status.h"
#include "host_fixture.h"

namespace {

using namespace wk3;
using hosttest::HostTest;

using Options = HostTest;

// Calls the engine's text and option helpers with explicit lengths and checks both what they
// change and what they leave alone. Buffers are filled with marker bytes beforehand, so a write
// past the length, or one made on failure, shows up. The message tests first store an argument
// with host_message_arg and then ask the host for the sentence, which quotes the argument stored
// last.
TEST_F(Options, NameIsCaseBlindAndTheCopyIsCutToTheBuffer) {
    host_.set_option("ss_miss", "YES");
    char value[8] = "-------";
    std::int32_t length = 0;
    ASSERT_EQ(host_option_get("SS_Miss", 7, value, 8, &length), 0);
    EXPECT_EQ(length, 3);
    // The fourth byte is still a dash: the copy adds neither a terminator nor padding after YES.
    EXPECT_EQ(std::string(value, 4), "YES-");

    ASSERT_EQ(host_option_get("SS_MISS", 7, value, 2, &length), 0);
    // The length is the number of bytes copied, 2, not the option's full 3, and the cut still
    // counts as success.
    EXPECT_EQ(length, 2);
    EXPECT_EQ(host_.calls_of(standin::Service::option_get).back().text, "SS_MISS");
}

TEST_F(Options, MissingOptionIsAStatusAndNothingIsWritten) {
    char value[4] = {'x', 'x', 'x', 'x'};
    std::int32_t length = 77;
    EXPECT_EQ(host_option_get("SS_MISS", 7, value, 4, &length), standin::status_no_value);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(value[0], 'x');
}

TEST_F(Options, UpcaseChangesOnlyAsciiLettersOverTheLength) {
    char text[] = "ab1_z\xe4yq";
    // Seven bytes end at the y, so the q stays small; the byte 0xe4 is within reach but is no
    // ASCII letter.
    host_upcase(text, 7);
    EXPECT_STREQ(text, "AB1_Z\xe4Yq");
}

TEST_F(Options, TextEqualIgnoresAsciiCaseOverTheLengthOnly) {
    struct Case {
        const char* a;
        const char* b;
        int length;
        bool equal;
    };
    // 0xe4 and 0xc4 differ by 0x20, as ASCII letters of two cases do, yet must compare unequal.
    // Length 0 compares nothing and is equal.
    const Case cases[] = {{"wk3", "WK3", 3, true},     {"WK4", "WK3", 3, false},
                          {"#LNxx", "#ln00", 3, true}, {"abc", "abd", 3, false},
                          {"\xe4", "\xc4", 1, false},  {"x", "y", 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(host_text_equal(c.a, c.b, c.length) == 0, c.equal) << c.a << " " << c.b;
}

TEST_F(Options, MessagesQuoteTheArgumentWhereTheStatusHasOne) {
    host_message_arg("xls", 4);
    ASSERT_TRUE(host_.message_arg());
    EXPECT_EQ(host_.message_arg()->index, 1);
    // The argument keeps its terminating NUL, four bytes in all, while the sentence below quotes
    // only the three letters.
    EXPECT_EQ(host_.message_arg()->text, std::string("xls\0", 4));
    EXPECT_EQ(host_.message_arg()->length, 4);
    EXPECT_EQ(host_.message(status::bad_extension),
              "the extension \"xls\" is not supported: only WK3 files are written");

    host_message_arg("", 1);
    EXPECT_NE(host_.message(status::bad_extension).find("no extension"), std::string::npos);
    host_message_arg("/no/such", 8);
    EXPECT_EQ(host_.message(status::no_directory), "the directory \"/no/such\" cannot be opened");
    host_message_arg("/d/x.WK3", 9);
    EXPECT_EQ(host_.message(status::output_refused), "the file \"/d/x.WK3\" cannot be written");
    EXPECT_NE(host_.message(status::worksheet_full).find("8192"), std::string::npos);
    EXPECT_EQ(host_.message(0x12345678), "a status neither the engine nor the host defines");
}

}  // namespace
