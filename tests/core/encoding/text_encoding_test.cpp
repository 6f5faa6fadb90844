#include "core/encoding/text_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/encoding/cp850.h"
#include "tests/support/hex.h"

namespace wk3export {
namespace {

using wk3test::hex;

TEST(TextEncoding, BuiltInCp850IsTheDefault) {
    auto e = make_encoder(default_encoding);
    EXPECT_EQ(hex(e->encode("Chlo\xC3\xA9")), "43 68 6C 6F 82 ");
    EXPECT_EQ(hex(e->encode("Z\xC3\xBCrich")), "5A 81 72 69 63 68 ");
    EXPECT_EQ(hex(e->encode("\xC3\x87\xC3\x9F\xC2\xA0\xE2\x96\x91")),
              "80 E1 FF B0 ");  // Ç ß nbsp ░
    EXPECT_EQ(e->encode("plain ASCII"), "plain ASCII");
}

TEST(TextEncoding, Cp850NamesAreCaseInsensitive) {
    for (const char* name : {"cp850", "IBM850", "850"})
        EXPECT_EQ(hex(make_encoder(name)->encode("\xC3\xA9")), "82 ");
}

struct Bad {
    const char* name;
    std::string text;
    std::size_t offset;
    const char* words;
};

TEST(TextEncoding, UnmappableAndInvalidTextNamesItsByte) {
    auto e = make_encoder("CP850");
    const Bad cases[] = {
        {"euro", "ab\xE2\x82\xAC", 2, "U+20AC"},
        {"cjk", "\xE4\xB8\xAD", 0, "U+4E2D"},
        {"lone_continuation", "a\x80", 1, "invalid UTF-8"},
        {"cut_sequence", "ab\xC3", 2, "invalid UTF-8"},
        {"overlong", "\xC0\xAF", 0, "invalid UTF-8"},
        {"surrogate", "x\xED\xA0\x80", 1, "invalid UTF-8"},
        {"beyond_unicode", "\xF4\x90\x80\x80", 0, "invalid UTF-8"},
    };
    for (const Bad& b : cases) {
        try {
            e->encode(b.text);
            ADD_FAILURE() << b.name << " accepted";
        } catch (const EncodingError& err) {
            EXPECT_EQ(err.offset, b.offset) << b.name;
            EXPECT_NE(std::string(err.what()).find(b.words), std::string::npos)
                << b.name << ": " << err.what();
        }
    }
}

// The built-in encoder as made by name, and stepping a word at a time as it
// does where the processor has no vectors: every test of the page holds both.
std::vector<std::unique_ptr<TextEncoder>> cp850_encoders() {
    std::vector<std::unique_ptr<TextEncoder>> encoders;
    encoders.push_back(make_encoder("CP850"));
    encoders.push_back(make_word_step_cp850_encoder());
    encoders.push_back(make_unshuffled_cp850_encoder());
    return encoders;
}

// The code page's encoder, however its runs of ASCII and accented letters
// fall against its words and blocks, gives what a reading of one character at
// a time gives: the bytes (or their number), or the same refusal at the same
// byte, after the same bytes; and the same bytes where the row holds them.
TEST(TextEncoding, Cp850AgreesWithACharacterAtATime) {
    const std::string pieces[] = {"a",
                                  "xyz0123",
                                  "\xC3\xA9",
                                  "\xC3\xB1",
                                  "\xE2\x96\x91",
                                  "\xC2\xA0",
                                  "\xE2\x82\xAC",
                                  "\xC3",
                                  "\xFF",
                                  "\x80",
                                  "\xF0\x9F\x98\x80",
                                  std::string(1, '\0'),
                                  "\xC1\xA9",  // an overlong 'i'
                                  "\xC3\x28",
                                  "\xC3\x80",
                                  "\xC3\xBF",
                                  "\xC2\xBF",
                                  "\xC2\x9F"};  // a control the page lacks
    auto one_at_a_time = [](const std::string& in,
                            std::string& out) -> std::optional<EncodingError> {
        for (std::size_t i = 0; i < in.size();) {
            const CodePoint c = decode_utf8(in, i);
            if (c.length == 0) return EncodingError(i, "invalid UTF-8", true);
            const auto b = cp850_byte(c.value);
            if (!b) {
                for (std::size_t j = i; j < in.size();) {  // invalid UTF-8 further on first
                    const CodePoint d = decode_utf8(in, j);
                    if (d.length == 0) return EncodingError(j, "invalid UTF-8", true);
                    j += d.length;
                }
                return EncodingError(i, "lacks");
            }
            out += static_cast<char>(*b);
            i += c.length;
        }
        return std::nullopt;
    };
    for (const auto& encoder : cp850_encoders()) {
        ASSERT_TRUE(encoder->encodes_in_place());
        std::mt19937 random(850);
        for (int round = 0; round < 20000; ++round) {
            std::string in;
            const int count = static_cast<int>(random() % 30);
            for (int i = 0; i < count; ++i) {
                // Mostly ASCII and accented letters, so that words and blocks of
                // them are met at every offset, and a letter across each end.
                const std::size_t pick = random() % 30;
                in += pick < 18   ? pieces[pick]
                      : pick < 24 ? std::string(random() % 11, 'q')
                      : pick < 27 ? pieces[2 + random() % 2]
                                  : "0";
            }
            std::string want = "prefix", got = "prefix";
            const std::optional<EncodingError> refused = one_at_a_time(in, want);
            try {
                encoder->encode_into(in, got);
                EXPECT_FALSE(refused) << hex(in);
            } catch (const EncodingError& e) {
                ASSERT_TRUE(refused) << hex(in);
                EXPECT_EQ(e.offset, refused->offset) << hex(in);
                EXPECT_EQ(e.invalid_utf8, refused->invalid_utf8) << hex(in);
            }
            ASSERT_EQ(hex(got), hex(want)) << hex(in);
            // Its size alone, with the same refusals.
            std::string scratch;
            try {
                EXPECT_EQ(encoder->encoded_size(in, scratch), want.size() - 6) << hex(in);
                EXPECT_FALSE(refused) << hex(in);
            } catch (const EncodingError& e) {
                ASSERT_TRUE(refused) << hex(in);
                EXPECT_EQ(e.offset, refused->offset) << hex(in);
                EXPECT_EQ(e.invalid_utf8, refused->invalid_utf8) << hex(in);
            }
            // Written in place, into exactly the text's room.
            if (!refused) {
                std::string room(in.size(), '\x7F');
                room.resize(encoder->encode_to(in, room.data()));
                EXPECT_EQ(hex(room), hex(want.substr(6))) << hex(in);
            }
        }
    }
}

// The page has every character from U+00A0 to U+00FF, which labels are
// mostly made of beyond ASCII, and the encoder measures a text of all of them,
// wherever they fall against its blocks, as one byte each.
TEST(TextEncoding, Cp850HasEveryLatin1Letter) {
    std::string all;
    for (char32_t c = 0xA0; c <= 0xFF; ++c) {
        ASSERT_TRUE(cp850_byte(c)) << static_cast<unsigned>(c);
        all += static_cast<char>(0xC0 | (c >> 6));
        all += static_cast<char>(0x80 | (c & 0x3F));
    }
    std::string want;
    for (char32_t c = 0xA0; c <= 0xFF; ++c) want += static_cast<char>(*cp850_byte(c));
    for (const auto& encoder : cp850_encoders()) {
        std::string scratch;
        for (std::size_t shift = 0; shift < 17; ++shift) {
            const std::string text = std::string(shift, 'a') + all + all;
            EXPECT_EQ(encoder->encoded_size(text, scratch), shift + 2 * 96) << shift;
            EXPECT_EQ(encoder->encode(text), std::string(shift, 'a') + want + want) << shift;
        }
    }
}

// Letters at every place against the 16-byte steps, a letter's tail across
// a step's end included, in texts long enough for many steps: written as
// one byte each, the rest as it stands.
TEST(TextEncoding, Cp850WritesLettersWhereverTheyFall) {
    for (const auto& encoder : cp850_encoders())
        for (std::size_t shift = 0; shift < 32; ++shift)
            for (std::size_t gap = 0; gap < 18; ++gap) {
                std::string text(shift, 'a'), want(shift, 'a');
                for (int k = 0; k < 12; ++k) {
                    text += "\xC3\xA9" + std::string(gap, 'q');
                    want += "\x82" + std::string(gap, 'q');
                }
                std::string scratch;
                EXPECT_EQ(hex(encoder->encode(text)), hex(want)) << shift << " " << gap;
                EXPECT_EQ(encoder->encoded_size(text, scratch), want.size()) << shift << " " << gap;
                std::string room(text.size(), '\x7F');
                room.resize(encoder->encode_to(text, room.data()));
                EXPECT_EQ(hex(room), hex(want)) << shift << " " << gap;
            }
}

TEST(TextEncoding, NonePassesBytesThrough) {
    std::string bytes = "raw \xE2\x82\xAC \xC3\xA9";
    EXPECT_EQ(make_encoder("none")->encode(bytes), bytes);
}

// The bytes are kept as UTF-8 text, so what is not UTF-8 is named as with any page.
TEST(TextEncoding, NoneRefusesInvalidUtf8) {
    for (const std::string& bad : {std::string("ok \xFF\xFE"), std::string("cut \xE2\x82")}) {
        try {
            make_encoder("none")->encode(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EncodingError& e) {
            EXPECT_TRUE(e.invalid_utf8);
            EXPECT_EQ(e.offset, bad.find_first_of("\xFF\xE2")) << e.what();
        }
    }
}

// What the page lacks is dropped, and nothing beyond the text is read: the
// text here is a view that stops before a character that is there.
TEST(TextEncoding, IgnoreDropsWhatThePageLacks) {
    const std::string held =
        "a\xE2\x82\xAC"
        "b\xE2\x82\xAC"
        "\xC3\xA9";
    const std::string_view text(held.data(), held.size() - 2);
    EXPECT_EQ(make_encoder("CP437//IGNORE")->encode(std::string(text)), "ab");
    std::string out;
    make_encoder("CP437//IGNORE")->encode_into(text, out);
    EXPECT_EQ(out, "ab");
}

TEST(TextEncoding, DecodingStopsAtTheEndOfTheText) {
    const std::string held = "a\xC3\xA9";
    const std::string_view text(held.data(), 1);
    EXPECT_EQ(decode_utf8(text, 1).length, 0u);
    EXPECT_EQ(decode_utf8(std::string_view(), 0).length, 0u);
}

TEST(TextEncoding, IconvPagesAndTransliteration) {
    EXPECT_EQ(hex(make_encoder("CP437")->encode("\xC3\xA9")), "82 ");
    EXPECT_EQ(hex(make_encoder("ISO-8859-1")->encode("Chlo\xC3\xA9")), "43 68 6C 6F E9 ");
    EXPECT_THROW(make_encoder("CP437")->encode("\xE2\x82\xAC"), EncodingError);
    std::string t = make_encoder("CP850//TRANSLIT")->encode("5\xE2\x82\xAC \xC3\xA9");
    EXPECT_EQ(t.substr(0, 1), "5");
    EXPECT_EQ(hex(t.substr(t.size() - 1)), "82 ");
    EXPECT_GT(t.size(), 3u);  // the euro sign became something
    EXPECT_THROW(make_encoder("CP437//TRANSLIT")->encode("a\xFF"), EncodingError);
}

// Labels hold one byte per character: a page of wider or shifted characters
// would put byte-order marks and NULs into them.
TEST(TextEncoding, PagesNotOfOneBytePerCharacterAreRefused) {
    for (const char* name :
         {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "UTF-8", "UTF-7", "SHIFT_JIS", "ISO-2022-JP",
          "UTF-16//TRANSLIT", "BIG5", "EUC-TW", "CP950", "BIG5//IGNORE", "EUC-KR", "GBK"}) {
        try {
            make_encoder(name);
            ADD_FAILURE() << name << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("one byte per character"), std::string::npos)
                << name << ": " << e.what();
        }
    }
    for (const char* name :
         {"CP437", "CP1252", "ISO-8859-15", "CP437//TRANSLIT", "CP437//IGNORE", "EBCDIC-US"})
        EXPECT_NO_THROW(make_encoder(name)) << name;
}

TEST(TextEncoding, UnknownEncodingIsRefused) {
    EXPECT_THROW(make_encoder("NO-SUCH-PAGE-42"), std::runtime_error);
}

}  // namespace
}  // namespace wk3export
