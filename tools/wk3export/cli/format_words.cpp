#include "tools/wk3export/cli/format_words.h"

#include <string>
#include <vector>

#include "core/formats/formats.h"

namespace wk3export {
namespace {

// The table's entries stand as "WORD", "WORD[.D]" or "A or B": each word
// alone, as --format takes it.
std::vector<std::string> words_alone() {
    std::vector<std::string> words;
    for (const FormatWord& entry : format_words()) {
        const std::string& column = entry.word;
        for (std::string::size_type at = 0; at != std::string::npos;) {
            const std::string::size_type or_at = column.find(" or ", at);
            std::string word = column.substr(at, or_at - at);
            at = or_at == std::string::npos ? or_at : or_at + 4;
            const std::string decimals = "[.D]";
            if (word.size() > decimals.size() &&
                word.compare(word.size() - decimals.size(), decimals.size(), decimals) == 0)
                word.resize(word.size() - decimals.size());
            if (lookup_format(word)) words.push_back(word);
        }
    }
    return words;
}

}  // namespace

std::span<const std::string_view> documented_format_words() {
    static const std::vector<std::string> words = words_alone();
    static const std::vector<std::string_view> views(words.begin(), words.end());
    return views;
}

}  // namespace wk3export
