/*
 * Runs in-memory CSV strings through read_csv and checks the field texts, the positions of fields
 * and the errors raised. Two parameterised suites carry most cases: one compares whole tables of
 * text, the other expects an InputError with a given line, column and wording. The remaining tests
 * cover the delimiter argument and position_in_field, which maps an offset in a field's unescaped
 * text back to its place in the source. Lines and columns count from 1.
 */
#include "tools/wk3export/csv_reader.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// Drops position and quoting so a whole parse compares with one EXPECT_EQ; cases that care about
// those look at Field directly.
std::vector<std::vector<std::string>> texts(const std::vector<CsvRow>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const CsvRow& r : rows) {
        out.emplace_back();
        for (const Field& f : r) out.back().push_back(f.text);
    }
    return out;
}

struct Parsed {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> rows;
};

class CsvParses : public testing::TestWithParam<Parsed> {};

TEST_P(CsvParses, IntoTheseFields) {
    EXPECT_EQ(texts(read_csv(GetParam().input)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvParses,
    testing::Values(
        Parsed{"lf", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        Parsed{"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        Parsed{"no_final_newline", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        Parsed{"bom", "\xEF\xBB\xBFname\nx\n", {{"name"}, {"x"}}},
        Parsed{"quoted_comma", "a,b\n\"Smith, J\",2\n", {{"a", "b"}, {"Smith, J", "2"}}},
        Parsed{"doubled_quote", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
        Parsed{
            "newline_in_quotes", "a,b\n\"two\r\nlines\",x\n", {{"a", "b"}, {"two\r\nlines", "x"}}},
        Parsed{"empty_fields", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}},
        Parsed{"empty_quoted", "a,b\n\"\",x\n", {{"a", "b"}, {"", "x"}}},
        Parsed{"trailing_blank_lines", "a\n1\n\n\r\n", {{"a"}, {"1"}}},
        Parsed{"header_only", "a,b\n", {{"a", "b"}}},
        Parsed{"quote_inside_plain_field", "a\nit\"s\n", {{"a"}, {"it\"s"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, OtherDelimiter) {
    EXPECT_EQ(texts(read_csv("a;b\n1,5;\"x;y\"\n", ';')),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"1,5", "x;y"}}));
}

TEST(CsvReader, FieldsKnowWhereTheyStart) {
    auto rows = read_csv("\xEF\xBB\xBFid,name\r\n\xC3\xA9,\"Chlo\xC3\xA9\"\n");
    EXPECT_EQ(rows[0][1].start.line, 1);
    EXPECT_EQ(rows[0][1].start.column, 4);
    EXPECT_EQ(rows[1][1].start.line, 2);
    EXPECT_EQ(rows[1][1].start.column, 4);
    EXPECT_TRUE(rows[1][1].quoted);
    EXPECT_FALSE(rows[1][0].quoted);
}

struct Refused {
    const char* name;
    std::string input;
    int line;
    int column;
    const char* words;
};

class CsvRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CsvRefuses, NamingLineAndColumn) {
    const Refused& r = GetParam();
    try {
        read_csv(r.input);
        // Reached only if read_csv returns normally, so input that is wrongly accepted fails
        // instead of passing unnoticed.
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_TRUE(e.located);
        EXPECT_EQ(e.where.line, r.line);
        EXPECT_EQ(e.where.column, r.column);
        EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, CsvRefuses,
    testing::Values(
        Refused{"empty", "", 1, 1, "empty"}, Refused{"only_bom", "\xEF\xBB\xBF", 1, 1, "empty"},
        Refused{"too_many_fields", "a,b\n1,2\n1,2,3\n", 3, 5, "3 fields"},
        Refused{"too_few_fields", "a,b\n1,2\n1\n", 3, 1, "1 fields"},
        Refused{"blank_line_inside", "a,b\n\n1,2\n", 2, 1, "fields"},
        Refused{"unterminated_quote", "a,b\n1,\"open\n", 2, 3, "unterminated quote"},
        Refused{"nul_byte", std::string("a,b\n1,x\0y\n", 10), 2, 4, "NUL"},
        Refused{"text_after_closing_quote", "a\n\"x\"y\n", 2, 4, "after a closing quote"},
        Refused{"column_counts_characters", "a,b\n\xC3\xA9\xC3\xA9,\"x\n", 2, 4, "quote"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, PositionsInsideQuotedFields) {
    auto rows = read_csv("h\n\"ab\"\"c\nd\xC3\xA9x\"\n");
    const Field& f = rows[1][0];
    ASSERT_EQ(f.text, "ab\"c\nd\xC3\xA9x");
    struct Case {
        std::size_t offset;
        int line, column;
    };
    // Offsets are bytes of the unescaped text, columns are characters of the source. Offset 3 is
    // c, at column 6 because the doubled quote before it fills columns 4 and 5; offset 8 is x, at
    // column 3 because é takes two bytes.
    for (Case c : {Case{0, 2, 2}, Case{2, 2, 4}, Case{3, 2, 6}, Case{5, 3, 1}, Case{6, 3, 2},
                   Case{8, 3, 3}}) {
        Position p = position_in_field(f, c.offset);
        EXPECT_EQ(p.line, c.line) << c.offset;
        EXPECT_EQ(p.column, c.column) << c.offset;
    }
}

}  // namespace
}  // namespace wk3export
