// A code page's name means the same page to the label encoder and the label
// decoder: what one writes, the other reads back, and a name one refuses the
// other refuses too.
#include "core/encoding/code_page_choice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/encoding/label_decoding.h"
#include "core/encoding/text_encoding.h"

namespace {

struct Page {
    const char* name;
    const char* bytes;  // what "Zürich é" becomes
};

TEST(CodePageChoice, EncoderAndDecoderTakeEveryNameForTheSamePage) {
    std::vector<Page> pages = {
        {"CP850", "Z\x81rich \x82"},        {"ibm850", "Z\x81rich \x82"},
        {"850", "Z\x81rich \x82"},          {"none", "Z\xC3\xBCrich \xC3\xA9"},
        {"NONE", "Z\xC3\xBCrich \xC3\xA9"},
    };
#if !defined(_WIN32)
    pages.push_back({"ISO-8859-1", "Z\xFCrich \xE9"});
    pages.push_back({"CP437", "Z\x81rich \x82"});
#endif
    const std::string text = "Z\xC3\xBCrich \xC3\xA9";
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        const auto encoder = wk3export::make_encoder(p.name);
        const auto decoder = wk3dump::make_label_decoder(p.name);
        ASSERT_TRUE(encoder);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(encoder->encode(text), p.bytes);
        EXPECT_EQ(decoder->decode(p.bytes), text);
    }
}

TEST(CodePageChoice, ANameOneRefusesTheOtherRefuses) {
    std::vector<const char*> names = {"no-such-page", "CP8500"};
#if defined(_WIN32)
    names.push_back("ISO-8859-1");  // no iconv here
#endif
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(wk3export::make_encoder(name), std::runtime_error);
        EXPECT_THROW(wk3dump::make_label_decoder(name), std::runtime_error);
    }
}

// What the documentation offers works in every build, iconv or not.
TEST(CodePageChoice, TheOfferedNamesNeedNoIconv) {
    using wk3export::CodePageChoice;
    ASSERT_FALSE(wk3export::built_in_code_pages().empty());
    for (std::string_view name : wk3export::built_in_code_pages())
        EXPECT_NE(wk3export::choose_code_page(std::string(name)), CodePageChoice::by_iconv) << name;
    EXPECT_EQ(wk3export::choose_code_page("None"), CodePageChoice::bytes_as_they_are);
    EXPECT_EQ(wk3export::choose_code_page("ibm850"), CodePageChoice::built_in_cp850);
}

}  // namespace
