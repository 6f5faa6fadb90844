#include "tools/wk3export/cli/format_words.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/formats/formats.h"

namespace wk3export {
namespace {

// The vocabulary's lines are "  WORD[.D]      what it shows", a word or
// "A or B" in the first column: read back from the one text there is, so
// that a word added to the formats reaches the documentation's check.
std::vector<std::string> words_of(const std::string& vocabulary) {
    std::vector<std::string> words;
    std::istringstream lines(vocabulary);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0) continue;
        std::string column = line.substr(2, line.find("  ", 2) - 2);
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

std::span<const std::string_view> format_words() {
    static const std::vector<std::string> words = words_of(format_vocabulary());
    static const std::vector<std::string_view> views(words.begin(), words.end());
    return views;
}

}  // namespace wk3export
