#include "core/names/name_problem.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(NameProblem, SaysWhatIsWrongWithTheName) {
    const struct {
        std::string typed;
        std::string says;  // "" when nothing is wrong
    } cases[] = {
        {"", "the name is empty"},
        {"   ", "the name is empty"},
        {"''", "the name is empty"},
        {"out/", "ends in a directory"},
        {"out.abcdefgh", "extension \"abcdefgh\" is 8 bytes, more than the 7"},
        {"out.abcdefg", ""},
        {"report", ""},
        // "/d/" and ".WK3" around it
        {std::string(249, 'n'), ""},
        {std::string(250, 'n'), "it is 257 bytes, more than the 256"},
        {std::string(251, 'n') + ".WK3", "it is 258 bytes"},
        {"/" + std::string(251, 'n'), ""},
        {"/" + std::string(255, 'n'), "it is 260 bytes"},
    };
    for (const auto& c : cases) {
        const std::string got = name_problem(c.typed, "/d");
        if (c.says.empty())
            EXPECT_EQ(got, "") << c.typed;
        else
            EXPECT_NE(got.find(c.says), std::string::npos) << c.typed << ": " << got;
    }
}

}  // namespace
}  // namespace wk3export
