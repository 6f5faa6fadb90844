#include "core/formats/formats.h"

#include <algorithm>
#include <cctype>

#include "core/formats/format_table.h"
#include "wk3/format_bytes.h"

namespace wk3export {
namespace {

using wk3::format_byte::special_bias;
using wk3::format_byte::special_type;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s + " ";
}

DisplayFormat special(const SpecialFormat& f) {
    return DisplayFormat{f.name, special_type, 0,
                         static_cast<std::uint16_t>(f.format_byte + special_bias), f.values};
}

std::optional<unsigned> decimals_of(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    unsigned d = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        d = d * 10 + static_cast<unsigned>(c - '0');
    }
    if (d > max_format_decimals) return std::nullopt;
    return d;
}

DisplayFormat number(std::int16_t type, unsigned decimals) {
    return DisplayFormat{"", type, static_cast<std::uint16_t>(decimals), 0, ColumnType::numeric};
}

std::int16_t number_type(std::string_view word) {
    for (const NumberFormat& f : number_formats())
        if (word == f.word) return f.format_type;
    return -1;
}

// "fixed", "comma.2", "W.D" and ".D" forms.
std::optional<DisplayFormat> number_format(const std::string& word) {
    std::string::size_type dot = word.find('.');
    std::string head = word.substr(0, dot);
    std::optional<unsigned> decimals = 0u;
    if (dot != std::string::npos) decimals = decimals_of(std::string_view(word).substr(dot + 1));
    if (!decimals) return std::nullopt;
    for (const NumberFormat& f : number_formats())
        if (head == f.word) return number(f.format_type, *decimals);
    bool width = dot != std::string::npos && head.size() <= 3 &&
                 head.find_first_not_of("0123456789") == std::string::npos;
    if (width) return number(fixed_format_type, *decimals);
    return std::nullopt;
}

}  // namespace

std::optional<DisplayFormat> lookup_format(std::string_view word) {
    std::string w = lower(word);
    for (const SpecialFormat& f : special_formats())
        if (f.word != nullptr && w == f.word) return special(f);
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
    unsigned d = decimals < 0 ? 0u : std::min(static_cast<unsigned>(decimals), max_format_decimals);
    switch (style) {
        case NumberStyle::plain: break;
        case NumberStyle::grouped: return number(number_type("comma"), d);
        case NumberStyle::percent: return number(number_type("percent"), d);
        case NumberStyle::currency: return number(number_type("currency"), d);
    }
    return default_format(ColumnType::numeric);
}

std::vector<FormatWord> format_words() {
    std::vector<FormatWord> out;
    for (const SpecialFormat& f : special_formats()) {
        if (f.word == nullptr) continue;
        std::string kind =
            f.values == ColumnType::numeric ? "numbers" : type_word(f.values) + std::string("s");
        out.push_back({f.word, kind + ", shown " + f.shows});
    }
    for (const NumberFormat& f : number_formats())
        out.push_back({f.word + std::string("[.D]"),
                       "numbers, " + std::string(f.shows) + " (D decimals, 0 to " +
                           std::to_string(max_format_decimals) + ", default 0)"});
    out.push_back(
        {"W.D or .D", "numbers, fixed with D decimals (width.decimals; the width W is ignored)"});
    return out;
}

std::string format_vocabulary() {
    std::string out;
    for (const FormatWord& w : format_words()) out += "  " + padded(w.word, 15) + w.shows + "\n";
    return out;
}

std::string format_word(const DisplayFormat& format) {
    if (format.format_type == special_type) {
        for (const SpecialFormat& f : special_formats())
            if (f.word != nullptr && format.name == f.name &&
                format.special == f.format_byte + special_bias)
                return f.word;
        return "special " + std::to_string(format.special);
    }
    for (const NumberFormat& f : number_formats())
        if (format.format_type == f.format_type)
            return std::string(f.word) + "." + std::to_string(format.decimals);
    return "type " + std::to_string(format.format_type);
}

}  // namespace wk3export
