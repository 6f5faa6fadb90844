#include "core/formats/formats.h"

#include <algorithm>
#include <cctype>

namespace wk3export {
namespace {

constexpr std::int16_t special_type = 7;
constexpr std::uint16_t special_bias = 16;

struct SpecialWord {
    const char* word;
    const char* shows;
    const char* name;
    std::uint8_t format_byte;
    ColumnType values;
};

constexpr SpecialWord special_words[] = {
    {"date", "DD-MMM-YY", "DATE", 0x72, ColumnType::date},
    {"dd-mmm-yy", "DD-MMM-YY", "DATE", 0x72, ColumnType::date},
    {"dd-mmm", "DD-MMM", "DATE", 0x73, ColumnType::date},
    {"mmm-yy", "MMM-YY", "DATE", 0x74, ColumnType::date},
    {"mm/dd/yy", "MM/DD/YY", "DATE", 0x79, ColumnType::date},
    {"dd/mm/yy", "DD/MM/YY", "DATE", 0x7A, ColumnType::date},
    {"time", "HH:MM:SS AM/PM", "TIME", 0x77, ColumnType::time},
    {"hh:mm:ss", "HH:MM:SS AM/PM", "TIME", 0x77, ColumnType::time},
    {"hh:mm", "HH:MM", "TIME", 0x78, ColumnType::time},
    {"datetime", "DD-MMM-YY (the day; the time of day is kept in the value)", "DATETIME", 0x72,
     ColumnType::datetime},
    {"general", "the number as it is", "", 0x71, ColumnType::numeric},
};

struct NumberWord {
    const char* word;
    const char* shows;
    std::int16_t format_type;
};

constexpr std::int16_t fixed_type = 0, scientific_type = 1, currency_type = 2, percent_type = 3,
                       comma_type = 4;

constexpr NumberWord number_words[] = {
    {"fixed", "fixed decimals: 1234.50", fixed_type},
    {"scientific", "scientific: 1.23E+03", scientific_type},
    {"currency", "currency: $1,234.50", currency_type},
    {"percent", "percent: 12.50%", percent_type},
    {"comma", "thousands separated: 1,234.50", comma_type},
};

constexpr unsigned max_decimals = 15;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s + " ";
}

DisplayFormat special(const SpecialWord& w) {
    return DisplayFormat{w.name, special_type, 0,
                         static_cast<std::uint16_t>(w.format_byte + special_bias), w.values};
}

std::optional<unsigned> decimals_of(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    unsigned d = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        d = d * 10 + static_cast<unsigned>(c - '0');
    }
    if (d > max_decimals) return std::nullopt;
    return d;
}

DisplayFormat number(std::int16_t type, unsigned decimals) {
    return DisplayFormat{"", type, static_cast<std::uint16_t>(decimals), 0, ColumnType::numeric};
}

// "fixed", "comma.2", "W.D" and ".D" forms.
std::optional<DisplayFormat> number_format(const std::string& word) {
    std::string::size_type dot = word.find('.');
    std::string head = word.substr(0, dot);
    std::optional<unsigned> decimals = 0u;
    if (dot != std::string::npos) decimals = decimals_of(std::string_view(word).substr(dot + 1));
    if (!decimals) return std::nullopt;
    for (const NumberWord& w : number_words)
        if (head == w.word) return number(w.format_type, *decimals);
    bool width = dot != std::string::npos && head.size() <= 3 &&
                 head.find_first_not_of("0123456789") == std::string::npos;
    if (width) return number(fixed_type, *decimals);
    return std::nullopt;
}

}  // namespace

std::optional<DisplayFormat> lookup_format(std::string_view word) {
    std::string w = lower(word);
    for (const SpecialWord& s : special_words)
        if (w == s.word) return special(s);
    return number_format(w);
}

DisplayFormat default_format(ColumnType type) {
    switch (type) {
        case ColumnType::date: return *lookup_format("date");
        case ColumnType::time: return *lookup_format("time");
        case ColumnType::datetime: return *lookup_format("datetime");
        case ColumnType::numeric:
        case ColumnType::character: break;
    }
    DisplayFormat general = *lookup_format("general");
    general.values = type;
    return general;
}

DisplayFormat written_format(NumberStyle style, int decimals) {
    unsigned d = decimals < 0 ? 0u : std::min(static_cast<unsigned>(decimals), max_decimals);
    switch (style) {
        case NumberStyle::plain: break;
        case NumberStyle::grouped: return number(comma_type, d);
        case NumberStyle::percent: return number(percent_type, d);
        case NumberStyle::currency: return number(currency_type, d);
    }
    return default_format(ColumnType::numeric);
}

std::string format_vocabulary() {
    std::string out;
    for (const SpecialWord& s : special_words) {
        std::string kind =
            s.values == ColumnType::numeric ? "numbers" : type_word(s.values) + std::string("s");
        out += "  " + padded(s.word, 15) + kind + ", shown " + s.shows + "\n";
    }
    for (const NumberWord& n : number_words)
        out += "  " + padded(n.word + std::string("[.D]"), 15) + "numbers, " + n.shows +
               " (D decimals, 0 to 15, default 0)\n";
    out += "  " + padded("W.D or .D", 15) +
           "numbers, fixed with D decimals (width.decimals; the width W is ignored)\n";
    return out;
}

std::string format_word(const DisplayFormat& format) {
    if (format.format_type == special_type) {
        for (const SpecialWord& w : special_words)
            if (format.name == w.name && format.special == w.format_byte + special_bias)
                return w.word;
        return "special " + std::to_string(format.special);
    }
    for (const NumberWord& w : number_words)
        if (format.format_type == w.format_type)
            return std::string(w.word) + "." + std::to_string(format.decimals);
    return "type " + std::to_string(format.format_type);
}

}  // namespace wk3export
