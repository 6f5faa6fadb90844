// What the two spreadsheet programs at hand show of a worksheet holding every
// kind of cell the tool writes, so that a change on either side is noticed.
// The README's "Which programs read the files" section says the same.
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/prerequisite.h"
#include "tests/tools/wk3export/tool_run.h"

namespace wk3export_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A number, a percent, a currency amount, labels (one outside ASCII, where
// code pages differ), a missing number (NA with --na), an empty label, a
// date, a time and a datetime.
const char* const every_kind =
    "kind,number,share,amount,label,day,clock,moment\n"
    "a,1234.5,12.5%,$3.50,São,2024-05-07,17:42:30,2024-05-07 17:42:30\n"
    "b,,0%,($1.25),,1999-12-31,08:00,2024-05-06 09:15\n";

// A file URL for path: every byte but the unreserved ones and '/' percent-encoded
// (LibreOffice waits forever on a profile URL holding a bare space).
std::string file_url(const std::string& path) {
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
            url += static_cast<char>(c);
        } else {
            const char* digits = "0123456789ABCDEF";
            url += {'%', digits[c >> 4], digits[c & 15]};
        }
    }
    return url;
}

class Readers : public ScratchTest {
protected:
    void SetUp() override {
        write_file(path("kinds.csv"), every_kind);
        ToolResult r = run(WK3EXPORT_EXECUTABLE, {"-q", "--na", "kinds.csv", "kinds"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }

    // The cells of the flat document LibreOffice writes from the worksheet,
    // each as "type:value" ("string:São", "date:2024-05-08", "error:NA()";
    // empty for an empty cell).
    Rows libreoffice_cells() {
        ToolResult r = run_reader(
            "soffice", {"--headless", "-env:UserInstallation=" + file_url(path("profile").string()),
                        "--convert-to", "fods", "kinds.WK3", "--outdir", "."});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        const std::string doc = read_file(path("kinds.fods"));
        const std::regex row(R"re(<table:table-row[^>]*>([\s\S]*?)</table:table-row>)re");
        const std::regex cell(
            R"re(<table:table-cell([^>]*?)(/>|>([\s\S]*?)</table:table-cell>))re");
        const std::regex type(R"re(office:value-type="([a-z]+)")re");
        const std::regex value(R"re(office:(?:date-|time-)?value="([^"]*)")re");
        const std::regex tag(R"re(<[^>]*>|\n\s*)re");
        const std::regex formula(R"re(table:formula="of:=([^"]*)")re");
        Rows rows;
        for (std::sregex_iterator r(doc.begin(), doc.end(), row), end; r != end; ++r) {
            const std::string body = (*r)[1];
            rows.emplace_back();
            for (std::sregex_iterator c(body.begin(), body.end(), cell); c != end; ++c) {
                const std::string attributes = (*c)[1], content = (*c)[3];
                std::smatch m;
                std::string shown;
                if (std::regex_search(attributes, m, formula))
                    shown = "error:" + m[1].str();
                else if (std::regex_search(attributes, m, type)) {
                    shown = m[1].str() + ":";
                    std::smatch v;
                    if (std::regex_search(attributes, v, value))
                        shown += v[1].str();
                    else
                        shown += std::regex_replace(content, tag, "");
                }
                rows.back().push_back(shown);
            }
            while (!rows.back().empty() && rows.back().back().empty()) rows.back().pop_back();
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
};

TEST_F(Readers, GnumericKeepsEveryValueAndWarnsThriceOnRecordsItDoesNotKnow) {
    WK3_REQUIRE(wk3test::ssconvert_present(), "ssconvert (Debian: gnumeric)");
    EXPECT_EQ(gnumeric_rows("kinds.WK3"),
              (Rows{{"kind", "number", "share", "amount", "label", "day", "clock", "moment"},
                    {"a", "1234.5", "0.125", "3.5", "São", "2024/05/07", "1960/01/01 17:42:30",
                     "2024/05/07 17:42:30"},
                    {"b", "#N/A", "0", "-1.25", "", "1999/12/31", "1960/01/01 08:00:00",
                     "2024/05/06 09:15:00"}}));
    ToolResult r =
        run_reader("ssconvert", {"-I", "Gnumeric_lotus:lotus", "kinds.WK3", "kinds.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The warnings, a line each, without their process and clock prefix.
    const std::regex prefix(R"re(\*\* \(ssconvert:\d+\): WARNING \*\*: [\d:.]+: )re");
    std::vector<std::string> said;
    std::istringstream lines(std::regex_replace(r.err, prefix, ""));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{"Unexpected version 1000",
                                              "Unknown record 0x4 of length 28.",
                                              "Unknown format record 0x13/01 of length 12."}));
}

TEST_F(Readers, LibreOfficeLosesTimesOfDayAndReadsLabelsInAnotherCodePage) {
    WK3_REQUIRE(wk3test::on_path("soffice"), "soffice (Debian: libreoffice-calc-nogui)");
    EXPECT_EQ(libreoffice_cells(),
              (Rows{{"string:kind", "string:number", "string:share", "string:amount",
                     "string:label", "string:day", "string:clock", "string:moment"},
                    // ã is 0xC6 in the labels' code page, ╞ in the one it reads.
                    {"string:a", "float:1234.5", "percentage:0.125", "currency:3.5", "string:S╞o",
                     "date:2024-05-07", "time:PT00H00M00S", "date:2024-05-08"},
                    {"string:b", "error:NA()", "percentage:0", "currency:-1.25", "",
                     "date:1999-12-31", "time:PT00H00M00S", "date:2024-05-06"}}));
}

}  // namespace
}  // namespace wk3export_test
