// The C API's manual page names every entry, status and cell kind the
// header declares, so that neither is changed without the other.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/support/files.h"

namespace {

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), pattern);
         m != std::sregex_iterator(); ++m)
        found.insert((*m)[1].str());
    return found;
}

TEST(ManualPage, NamesEveryEntryStatusAndCellKindOfTheHeader) {
    const std::string header = wk3test::read_file(SOURCE_DIR "/include/kvlwk3/write.h");
    const std::string page = wk3test::read_file(SOURCE_DIR "/doc/kvlwk3.3");
    std::set<std::string> names =
        matches(header, std::regex(R"((?:KVLWK3_API|static inline)[^;{(]*\b(kvlwk3_\w+)\()"));
    for (const std::string& macro :
         matches(header, std::regex(R"(#define (KVLWK3_(?:[A-Z_]+)) \d+)")))
        if (macro.rfind("KVLWK3_MAX_", 0) != 0 && macro != "KVLWK3_NUMBER" &&
            macro != "KVLWK3_TEXT")
            names.insert(macro);
    ASSERT_GT(names.size(), 40u);  // the patterns still find the header's declarations
    for (const std::string& name : names)
        EXPECT_NE(page.find(name), std::string::npos) << name << " is not in doc/kvlwk3.3";
}

}  // namespace
