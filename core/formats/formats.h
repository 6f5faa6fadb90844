// The --format vocabulary: a word names the display format a column carries,
// as the descriptor fields the engine reads (format name, format-type word,
// decimals word, special-format word).
//
// The format name is what tells the engine that a column holds dates ("DATE",
// days from 1960-01-01), times ("TIME", seconds) or datetimes ("DATETIME",
// seconds from 1960-01-01 00:00:00), which it turns into worksheet serials.
// The other three words make the worksheet's format byte
// (wk3/format_bytes.h). The words and what each shows are the rows of
// core/formats/format_table.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_set/column_type.h"
#include "core/formats/number_style.h"

namespace wk3export {

struct DisplayFormat {
    std::string name;  // format name: "DATE", "TIME", "DATETIME" or empty
    std::int16_t format_type = 0;
    std::uint16_t decimals = 0;
    std::uint16_t special = 0;
    // What the column's numbers are: a calendar type, or numeric.
    ColumnType values = ColumnType::numeric;
};

// The format of a --format word (case-insensitive), or none for an unknown word.
std::optional<DisplayFormat> lookup_format(std::string_view word);

// The format a column of this type gets without --format.
DisplayFormat default_format(ColumnType type);

// The format that shows numbers the way the column wrote them: general for
// plain numbers, comma, percent or currency with the most decimals written.
DisplayFormat written_format(NumberStyle style, int decimals);

// The --format word of a format: the first word that names it ("date",
// "general", "comma.2").
std::string format_word(const DisplayFormat& format);

// Every word, or form of words, with what it gives: "date" shows "dates, shown
// DD-MMM-YY"; the number formats stand as "fixed[.D]" and "W.D or .D".
struct FormatWord {
    std::string word;
    std::string shows;
};
std::vector<FormatWord> format_words();

// The vocabulary, one line per word of format_words(), for --help.
std::string format_vocabulary();

}  // namespace wk3export
