#include "core/formats/formats.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// The worksheet's format byte, by the engine's rule for the descriptor words.
unsigned format_byte(const DisplayFormat& f) {
    if (f.format_type == 7) return static_cast<unsigned>(f.special - 16) & 0xFF;
    return static_cast<unsigned>(16 * f.format_type + (f.decimals & 15) - 128) & 0xFF;
}

struct Word {
    const char* word;
    const char* name;
    unsigned byte;
};

TEST(Formats, WordsGiveFormatNameAndWorksheetByte) {
    const Word words[] = {
        {"date", "DATE", 0x72},
        {"DD-MMM-YY", "DATE", 0x72},
        {"dd-mmm", "DATE", 0x73},
        {"mmm-yy", "DATE", 0x74},
        {"mm/dd/yy", "DATE", 0x79},
        {"dd/mm/yy", "DATE", 0x7A},
        {"time", "TIME", 0x77},
        {"hh:mm", "TIME", 0x78},
        {"datetime", "DATETIME", 0x72},
        {"general", "", 0x71},
        {"fixed", "", 0x80},
        {"fixed.2", "", 0x82},
        {"8.2", "", 0x82},
        {".3", "", 0x83},
        {"scientific.1", "", 0x91},
        {"currency.2", "", 0xA2},
        {"percent", "", 0xB0},
        {"Comma.15", "", 0xCF},
    };
    for (const Word& w : words) {
        auto f = lookup_format(w.word);
        ASSERT_TRUE(f) << w.word;
        EXPECT_EQ(f->name, w.name) << w.word;
        EXPECT_EQ(format_byte(*f), w.byte) << w.word;
    }
}

TEST(Formats, UnknownWordsAreRefused) {
    for (const char* w : {"", "bogus", "fixed.16", "comma.x", "date.2", "1234.2", "w.d", "fixed."})
        EXPECT_FALSE(lookup_format(w)) << w;
}

TEST(Formats, CalendarColumnsCarryTheNamesTheEngineClassifies) {
    EXPECT_EQ(default_format(ColumnType::date).name, "DATE");
    EXPECT_EQ(default_format(ColumnType::time).name, "TIME");
    EXPECT_EQ(default_format(ColumnType::datetime).name, "DATETIME");
    EXPECT_EQ(default_format(ColumnType::numeric).name, "");
    EXPECT_EQ(format_byte(default_format(ColumnType::numeric)), 0x71u);
}

TEST(Formats, VocabularyListsEveryWordForHelp) {
    std::string text = format_vocabulary();
    for (const char* w :
         {"date", "dd-mmm", "mm/dd/yy", "time", "hh:mm", "datetime", "general", "fixed[.D]",
          "comma[.D]", "currency[.D]", "percent[.D]", "scientific[.D]", "W.D"})
        EXPECT_NE(text.find(std::string("  ") + w + " "), std::string::npos) << w;
}

// A column's numbers shown the way they were written.
TEST(Formats, WrittenStylesGiveTheirFormatAndDecimals) {
    struct Case {
        NumberStyle style;
        int decimals;
        unsigned byte;
    };
    const Case cases[] = {
        {NumberStyle::plain, 3, 0x71},    {NumberStyle::grouped, 0, 0xC0},
        {NumberStyle::grouped, 2, 0xC2},  {NumberStyle::percent, 1, 0xB1},
        {NumberStyle::currency, 2, 0xA2}, {NumberStyle::currency, 40, 0xAF},
    };
    for (const Case& c : cases) {
        DisplayFormat f = written_format(c.style, c.decimals);
        EXPECT_EQ(format_byte(f), c.byte) << static_cast<int>(c.style) << "." << c.decimals;
        EXPECT_EQ(f.name, "");
        EXPECT_EQ(f.values, ColumnType::numeric);
    }
}

// What the docs list is what --format takes: each word, and each number word
// with and without decimals, is looked up as the format it names again.
TEST(Formats, EveryListedWordIsTakenAndNamesItselfBack) {
    for (const FormatWord& w : format_words()) {
        SCOPED_TRACE(w.word);
        EXPECT_FALSE(w.shows.empty());
        const std::string::size_type form = w.word.find("[.D]");
        if (w.word == "W.D or .D") continue;
        if (form == std::string::npos) {
            const auto f = lookup_format(w.word);
            ASSERT_TRUE(f);
            EXPECT_EQ(lookup_format(format_word(*f))->special, f->special);
            continue;
        }
        const std::string head = w.word.substr(0, form);
        ASSERT_TRUE(lookup_format(head));
        const auto f = lookup_format(head + ".7");
        ASSERT_TRUE(f);
        EXPECT_EQ(format_word(*f), head + ".7");
    }
}

}  // namespace
}  // namespace wk3export
