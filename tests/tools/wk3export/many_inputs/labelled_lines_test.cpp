#include "tools/wk3export/many_inputs/labelled_lines.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

TEST(LabelledLines, EveryLineCarriesItsInputOnce) {
    struct Case {
        std::string input, line, shown;
    };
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

// A name's line break or terminal command can neither make a line that
// seems another input's nor reach the terminal; in JSON distinct names stay
// distinct texts.
TEST(LabelledLines, ANamesControlCharactersAreEscapedAndItsBytesKept) {
    struct Case {
        std::string input, line, shown;
    };
    const Case cases[] = {
        {"z\nb.csv", "z\\nb.csv: column 1 (v): text", "z\\nb.csv: column 1 (v): text"},
        {"z\nb.csv", "/o/z\\nb.WK3: 1 row", "z\\nb.csv: /o/z\\nb.WK3: 1 row"},
        {"e\x1b[2J\r.csv", "wk3export: cannot read e\x1b[2J\r.csv: gone",
         "wk3export: e\\x1b[2J\\r.csv: cannot read e\\x1b[2J\\r.csv: gone"},
        {"c\xc2\x9b.csv", "x", "c\\xc2\\x9b.csv: x"},
        {"t\tab.csv", "", "t\\tab.csv: "},
        {"back\\n.csv", "back\\n.csv: kept", "back\\n.csv: kept"},
        {"\xff.csv", "{\"field\":1}", "{\"file\":\"\\udcff.csv\",\"field\":1}"},
        {"\xfe.csv", "{\"field\":1}", "{\"file\":\"\\udcfe.csv\",\"field\":1}"},
        {"a\xe9\xff\xc3\xa9\n.csv", "{}", "{\"file\":\"a\\udce9\\udcff\xc3\xa9\\n.csv\"}"},
        {"\xc3\xa9.csv", "{}", "{\"file\":\"\xc3\xa9.csv\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelled_line(c.input, c.line), c.shown) << c.input << " | " << c.line;
}

}  // namespace
}  // namespace wk3export
