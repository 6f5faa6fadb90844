/*
 * Runs labelled_line over a table of input names and message lines. A text line that already
 * begins with the input's name and a colon comes back unchanged, and other text gets that prefix.
 * A JSON object gets a leading "file" member instead.
 */
#include "tools/wk3export/batch/labelled_lines.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(LabelledLines, EveryLineCarriesItsInputOnce) {
    struct Case {
        std::string input, line, shown;
    };
    // The colon is part of the match, so a.csvx still gets the prefix. An empty object gains no
    // comma after its new member.
    const Case cases[] = {
        {"a.csv", "a.csv: column 1 (x): number, width 8", "a.csv: column 1 (x): number, width 8"},
        {"a.csv", "a.csv:3: field 2 (y): bad", "a.csv:3: field 2 (y): bad"},
        {"a.csv", "wk3export: cannot read a.csv: Permission denied",
         "wk3export: a.csv: cannot read a.csv: Permission denied"},
        {"a.csv", "/d/out/a.WK3: 3 rows, 2 columns, 0 date or time columns",
         "a.csv: /d/out/a.WK3: 3 rows, 2 columns, 0 date or time columns"},
        {"a.csv", "a.csvx: something", "a.csv: a.csvx: something"},
        {"a.csv", "", "a.csv: "},
        {"a.csv", "{\"field\":1,\"name\":\"x\"}",
         "{\"file\":\"a.csv\",\"field\":1,\"name\":\"x\"}"},
        {"q\"\\.csv", "{\"field\":1}", "{\"file\":\"q\\\"\\\\.csv\",\"field\":1}"},
        {"a.csv", "{}", "{\"file\":\"a.csv\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(labelled_line(c.input, c.line), c.shown) << c.line;
}

}  // namespace
}  // namespace wk3export
