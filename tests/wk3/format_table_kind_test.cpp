// The format table held to the engine: every word's format name is classified
// by the engine's own classifier as the kind of values the table gives it,
// the core's reading of the engine's names agrees with the classifier, and
// every word's descriptor words become the row's byte by the engine's rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/formats/format_table.h"
#include "core/formats/formats.h"
#include "wk3/format_bytes.h"
#include "wk3/format_kind.h"
#include "wk3/format_names.h"

namespace {

using wk3export::ColumnType;

// The engine's kind of a name as a descriptor's 12-byte field holds it.
ColumnType engine_values(const std::string& name) {
    unsigned char field[12];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
    switch (wk3::wk3_format_kind(field)) {
        case wk3::wk3_kind_date: return ColumnType::date;
        case wk3::wk3_kind_time: return ColumnType::time;
        case wk3::wk3_kind_datetime: return ColumnType::datetime;
        default: return ColumnType::numeric;
    }
}

TEST(FormatTable, EveryWordsNameIsTheKindTheEngineClassifiesItAs) {
    for (const wk3export::SpecialFormat& f : wk3export::special_formats()) {
        if (f.word == nullptr) continue;
        SCOPED_TRACE(f.word);
        EXPECT_EQ(engine_values(f.name), f.values);
        const auto format = wk3export::lookup_format(f.word);
        ASSERT_TRUE(format);
        EXPECT_EQ(engine_values(format->name), format->values);
    }
    for (const wk3export::NumberFormat& f : wk3export::number_formats()) {
        const auto format = wk3export::lookup_format(f.word);
        ASSERT_TRUE(format) << f.word;
        EXPECT_EQ(engine_values(format->name), ColumnType::numeric) << f.word;
    }
}

TEST(FormatTable, EveryWordBecomesItsRowsByteByTheEnginesRule) {
    for (const wk3export::SpecialFormat& f : wk3export::special_formats()) {
        if (f.word == nullptr) continue;
        const auto format = wk3export::lookup_format(f.word);
        ASSERT_TRUE(format) << f.word;
        EXPECT_EQ(wk3::wk3_format_byte(format->format_type, format->decimals, format->special),
                  f.format_byte)
            << f.word;
    }
}

// What the summary counts as calendar columns is what the engine writes so.
TEST(FormatTable, NamesAreReadAsTheEngineClassifiesThem) {
    std::vector<std::string> names = {"",         "date",         "Date",  "YYQRX",    "DAT",
                                      "DATEX",    "DA TE",        " DATE", "TIMEX",    "TO",
                                      "MMS",      "BEST",         "COMMA", "MMDDYY10", "DATE9",
                                      "DATETIME", "DATETIMEXYZW", "TOD",   "DATE  "};
    const std::span<const wk3::format_entry> lists[] = {
        wk3::wk3_date_formats, wk3::wk3_time_formats, wk3::wk3_datetime_formats};
    for (const auto& list : lists)
        for (const wk3::format_entry& e : list) names.emplace_back(e.padded, e.length);
    for (const std::string& name : names)
        EXPECT_EQ(wk3export::values_of_format_name(name), engine_values(name)) << name;
}

}  // namespace
