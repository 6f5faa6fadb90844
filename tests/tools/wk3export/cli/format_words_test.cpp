#include "tools/wk3export/cli/format_words.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/formats/formats.h"

namespace wk3export {
namespace {

// Read back from the vocabulary --help shows: a line whose words were missed
// would leave a format out of the documentation's check.
TEST(FormatWords, EveryLineOfTheVocabularyGivesItsWords) {
    const std::string vocabulary = format_vocabulary();
    const auto lines =
        static_cast<std::size_t>(std::count(vocabulary.begin(), vocabulary.end(), '\n'));
    const auto words = documented_format_words();
    // Every line but that of the forms W.D and .D names a word or two.
    EXPECT_GE(words.size(), lines - 1) << vocabulary;
    std::set<std::string_view> distinct;
    for (std::string_view w : words) {
        EXPECT_TRUE(lookup_format(w)) << w;
        EXPECT_EQ(w.find_first_of(" [."), std::string_view::npos) << w;
        EXPECT_NE(vocabulary.find("  " + std::string(w)), std::string::npos) << w;
        distinct.insert(w);
    }
    EXPECT_EQ(distinct.size(), words.size()) << "a word given twice";
}

}  // namespace
}  // namespace wk3export
