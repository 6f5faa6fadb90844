#include "tools/wk3export/input/input_decoding.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

std::string decoded(const std::string& encoding, const std::string& bytes) {
    auto decoder = make_input_decoder(encoding);
    return decoded_input(*decoder, bytes);
}

TEST(InputDecoding, EncodingsGiveUtf8) {
    struct Case {
        // The encoding doubles as the label of a failed expectation, so a failing row can be told
        // from its neighbours in the loop.
        const char* encoding;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"UTF-8", "Z\xC3\xBCrich\n", "Z\xC3\xBCrich\n"},
        {"utf8", "\xEF\xBB\xBFid\n", "id\n"},
        {"ISO-8859-1", "Z\xFCrich;1\n", "Z\xC3\xBCrich;1\n"},
        {"latin1", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"CP1252", "\x80 5,\x93x\x94", "\xE2\x82\xAC 5,\xE2\x80\x9Cx\xE2\x80\x9D"},
        {"windows-1252", "\xE9", "\xC3\xA9"},
#if !defined(_WIN32)
        {"CP850", "Z\x81rich", "Z\xC3\xBCrich"},
        {"UTF-16LE", std::string("\xFF\xFEi\0d\0", 6), "id"},
        {"UTF-16", std::string("\xFE\xFF\0i\0d", 6), "id"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(decoded(c.encoding, c.bytes), c.utf8) << c.encoding;
}

// What --input-encoding offers is built in, also where there is no iconv.
TEST(InputDecoding, TheOfferedEncodingsAreBuiltIn) {
    ASSERT_FALSE(built_in_input_encodings().empty());
    for (std::string_view name : built_in_input_encodings())
        EXPECT_EQ(decoded(std::string(name), "id,x\n"), "id,x\n") << name;
}

// UTF-16 and UTF-32 are built in, also where there is no iconv: surrogate
// pairs, a unit or a pair cut between pieces, the mark dropped.
TEST(InputDecoding, Utf16AndUtf32InEitherOrder) {
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, a pair in UTF-16
    struct Case {
        const char* encoding;
        std::string bytes;
    };
    // The lengths are given because the bytes hold NULs, at which a plain literal would end. The
    // first literal is split before the a, a hex digit that \xFE would otherwise swallow. U+1D11E
    // less 0x10000 is 0xD11E, whose upper and lower ten bits give the pair D834 DD1E, in little
    // endian 34 D8 1E DD.
    const Case cases[] = {
        {"UTF-16LE", std::string("\xFF\xFE"
                                 "a\0\xE9\0\x34\xD8\x1E\xDD",
                                 10)},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\xE9\xD8\x34\xDD\x1E", 10)},
        {"UTF-32LE", std::string("\xFF\xFE\0\0a\0\0\0\xE9\0\0\0\x1E\xD1\x01\0", 16)},
        {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\xE9\0\x01\xD1\x1E", 16)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.encoding, c.bytes), "a\xC3\xA9" + clef) << c.encoding;
        // Tries each place where the input can fall into two non-empty pieces: 9 cuts for the 10
        // bytes of UTF-16, 15 for the 16 of UTF-32. A cut at 1 splits the mark itself, later ones
        // a unit or the surrogate pair.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            auto decoder = make_input_decoder(c.encoding);
            std::string out;
            decoder->decode(std::string_view(c.bytes).substr(0, cut), out);
            decoder->decode(std::string_view(c.bytes).substr(cut), out);
            decoder->finish();
            EXPECT_EQ(out, "a\xC3\xA9" + clef) << c.encoding << " cut at " << cut;
        }
    }
    // 0xDC00 is a low surrogate with no high one before it.
    EXPECT_THROW(decoded("UTF-16LE", std::string("a\0\0\xDC", 4)), DecodingError);
    // Three bytes are one whole unit and half of another, so the error can come only once the
    // input is known to be over.
    EXPECT_THROW(decoded("UTF-16LE", std::string("a\0b", 3)), DecodingError);
    // Read in little endian this is 0x110000, one past the last code point, U+10FFFF.
    EXPECT_THROW(decoded("UTF-32LE", std::string("\0\0\x11\0", 4)), DecodingError);
}

TEST(InputDecoding, AUtf16OrUtf32MarkNamesItsEncoding) {
    struct Case {
        std::string bytes;
        const char* encoding;
    };
    // FF FE also starts the UTF-32LE mark, so the two bytes after it decide: NULs make it
    // UTF-32LE, an a leaves UTF-16LE. The UTF-8 mark gives an empty name, as does an input shorter
    // than a mark.
    const Case cases[] = {{"\xFF\xFE"
                           "a",
                           "UTF-16LE"},
                          {"\xFE\xFF", "UTF-16BE"},
                          {std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
                          {std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
                          {"\xEF\xBB\xBFid", ""},
                          {"\xFF", ""},
                          {"id,x", ""}};
    for (const Case& c : cases) {
        MemorySource source(c.bytes);
        EXPECT_EQ(byte_order_mark_encoding(source), c.encoding);
        char first = 0;
        ASSERT_EQ(source.read(&first, 1), 1u);  // rewound
        EXPECT_EQ(first, c.bytes[0]);
    }
}

// Without a mark, ASCII text in units of two or four bytes shows its
// encoding by where the NUL bytes stand; a stray NUL or a NUL character
// shows none.
TEST(InputDecoding, TheNulBytesOfUnicodeWithoutAMarkNameItsEncoding) {
    auto units = [](const std::string& ascii, std::size_t unit, bool little) {
        std::string out;
        for (char c : ascii) {
            std::string u(unit, '\0');
            u[little ? 0 : unit - 1] = c;
            out += u;
        }
        return out;
    };
    struct Case {
        std::string bytes;
        const char* encoding;
    };
    const Case cases[] = {{units("a,b\n1,2\n", 2, true), "UTF-16LE"},
                          {units("a,b\n1,2\n", 2, false), "UTF-16BE"},
                          {units("a,b\n1,2\n", 4, true), "UTF-32LE"},
                          {units("a,b\n1,2\n", 4, false), "UTF-32BE"},
                          {units("a,b\n", 2, true) + std::string("\xE9\0", 2), "UTF-16LE"},
                          {units("a,b\n", 2, true) + std::string("\0\0", 2), ""},
                          {std::string("a,b\n1,\0\n", 8), ""},
                          {"a,b\n1,2\n", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        MemorySource source(c.bytes);
        EXPECT_EQ(nul_pattern_encoding(source), c.encoding);
        if (c.bytes.empty()) continue;
        char first = 0;
        ASSERT_EQ(source.read(&first, 1), 1u);  // rewound
        EXPECT_EQ(first, c.bytes[0]);
    }
}

TEST(InputDecoding, Utf8IsPassedThroughUnchecked) {
    auto decoder = make_input_decoder("UTF-8");
    EXPECT_TRUE(decoder->pass_through());
    // 0xFF occurs nowhere in valid UTF-8, yet it comes back as it went in.
    EXPECT_EQ(decoded_input(*decoder, "\xFF"), "\xFF");
    EXPECT_FALSE(make_input_decoder("latin1")->pass_through());
}

TEST(InputDecoding, ABytesNoCharacterIsNamedWithItsOffsetAndLine) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::size_t offset;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"CP1252", "a,b\nc,\x81\n", 6, 2, "byte 0x81 is no character in CP1252"},
        {"CP1252", "\x9D", 0, 1, "byte 0x9D is no character in CP1252"},
#if !defined(_WIN32)
        {"SHIFT_JIS", "a\nb\n\x82\xA0\xFF", 6, 3, "byte 0xFF is no character in SHIFT_JIS"},
        {"UTF-16LE", std::string("a\0\n\0\0\xDC", 6), 4, 2,
         "unit 0xDC00 is a surrogate without its pair in UTF-16LE"},
        {"UTF-16LE", std::string("a\0\x34\xD8\x41\0", 6), 2, 1,
         "unit 0xD834 is a surrogate without its pair in UTF-16LE"},
        {"UTF-16BE", std::string("\0a\xDC\0", 4), 2, 1,
         "unit 0xDC00 is a surrogate without its pair in UTF-16BE"},
        {"UTF-32LE", std::string("a\0\0\0\0\0\x11\0", 8), 4, 1,
         "unit 0x00110000 is no character in UTF-32LE"},
        {"UTF-32BE", std::string("\0\0\xD8\0", 4), 0, 1,
         "unit 0x0000D800 is no character in UTF-32BE"},
#endif
    };
    for (const Case& c : cases) {
        try {
            decoded(c.encoding, c.bytes);
            ADD_FAILURE() << c.encoding << ": no error";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.offset, c.offset) << c.encoding;
            EXPECT_EQ(e.line, c.line) << c.encoding;
            EXPECT_STREQ(e.what(), c.message) << c.encoding;
        }
    }
}

#if !defined(_WIN32)
TEST(InputDecoding, ACharacterCutBetweenPiecesIsCompleted) {
    auto decoder = make_input_decoder("UTF-16LE");
    std::string out;
    std::string bytes("\xFF\xFEi\0\xE9\0\n\0", 8);
    for (char b : bytes) decoder->decode(std::string_view(&b, 1), out);
    decoder->finish();
    EXPECT_EQ(out, "i\xC3\xA9\n");
}

TEST(InputDecoding, AnInputEndingInsideACharacterIsRefused) {
    auto decoder = make_input_decoder("UTF-16LE");
    std::string out;
    // Two whole units and the first byte of a third: decode() accepts them, since the other byte
    // could still come in a next piece.
    decoder->decode(std::string("i\0\n\0j", 5), out);
    EXPECT_THROW(decoder->finish(), DecodingError);
}

TEST(InputDecoding, UnknownNamesAreRefused) {
    EXPECT_THROW(make_input_decoder("NO-SUCH-ENCODING"), std::runtime_error);
}
#endif

}  // namespace
}  // namespace wk3export
