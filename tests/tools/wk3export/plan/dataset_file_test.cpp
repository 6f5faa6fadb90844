/*
 * Feeds small JSON texts to parse_data_set and checks either the DataSet it returns or the
 * InputError it throws. The accepted texts pin how members become fields, which defaults fill
 * absent ones, and how cell text is padded. The refused ones pin what the message says and, in
 * several tests, the line and column held in the error's where. Each test parses its own text, so
 * they share no state and can run in any order.
 */
#include "tools/wk3export/plan/dataset_file.h"

#include <cmath>

#include <gtest/gtest.h>

namespace wk3export {
namespace {

// The names differ in one place: the JSON member header becomes the field names_row.
TEST(DataSetFile, EveryFieldAsWritten) {
    // SKIP has selected 0, so each row carries two values for three columns.
    DataSet ds = parse_data_set(R"({
      "name": "out/report", "filerefs": {"MYOUT": "x.wk3"}, "header": true,
      "rows_expected": 3, "row_cap": 5, "dbcs": true, "options": {"SS_MISS": "NULLS"},
      "columns": [ {"name": "AGE", "type": "N", "length": 8, "format": "DATE",
                    "format_type": 7, "decimals": 2, "special": 130, "selected": 1},
                   {"name": "NAME", "type": "C", "length": 6},
                   {"name": "SKIP", "selected": 0} ],
      "rows": [ [1.0, "Bo"], [null, {"text": "ab", "length": 4}] ] })");
    EXPECT_EQ(ds.name, "out/report");
    // ASSERT rather than EXPECT, since indexing an empty vector on the next line would be
    // undefined behaviour.
    ASSERT_EQ(ds.filerefs.size(), 1u);
    EXPECT_EQ(ds.filerefs[0], (std::pair<std::string, std::string>{"MYOUT", "x.wk3"}));
    EXPECT_EQ(ds.options[0], (std::pair<std::string, std::string>{"SS_MISS", "NULLS"}));
    EXPECT_TRUE(ds.names_row);
    EXPECT_TRUE(ds.dbcs);
    EXPECT_EQ(ds.rows_expected, 3);
    EXPECT_EQ(ds.row_cap, 5u);
    ASSERT_EQ(ds.columns.size(), 3u);
    const standin::Column& age = ds.columns[0];
    EXPECT_EQ(age.name, "AGE");
    EXPECT_EQ(age.format, "DATE");
    EXPECT_EQ(age.format_type, 7);
    EXPECT_EQ(age.decimals, 2);
    EXPECT_EQ(age.special, 130);
    EXPECT_EQ(ds.columns[1].type, 'C');
    EXPECT_EQ(ds.columns[1].length, 6);
    EXPECT_EQ(ds.columns[2].selected, 0);
    ASSERT_EQ(ds.rows.size(), 2u);
    EXPECT_EQ(ds.rows[0][0].num, 1.0);
    // A plain string is padded with blanks to its column's length, here from 2 bytes to 6, and
    // that length is recorded with it.
    EXPECT_EQ(ds.rows[0][1].bytes, "Bo    ");
    EXPECT_EQ(ds.rows[0][1].length, 6);
    // A JSON null in a numeric column becomes NaN, which equals nothing, itself included, so isnan
    // is needed.
    EXPECT_TRUE(std::isnan(ds.rows[1][0].num));
    // A length given with the text wins over the column's: "ab" is padded to 4 bytes, not 6.
    EXPECT_EQ(ds.rows[1][1].bytes, "ab  ");
    EXPECT_EQ(ds.rows[1][1].length, 4);
}

// Only the name is given, so the rest must come from defaults: a selected numeric column of length
// 8 with no format. At the data set's level, rows_expected is -1 when absent, which keeps it
// distinct from an expected count of 0.
TEST(DataSetFile, ColumnDefaults) {
    DataSet ds = parse_data_set(R"({"name": "x", "columns": [{"name": "A"}]})");
    const standin::Column& c = ds.columns.at(0);
    EXPECT_EQ(c.type, 'N');
    EXPECT_EQ(c.length, 8);
    EXPECT_EQ(c.format, "");
    EXPECT_EQ(c.format_type, 0);
    EXPECT_EQ(c.decimals, 0);
    EXPECT_EQ(c.special, 0);
    EXPECT_EQ(c.selected, 1);
    EXPECT_FALSE(ds.names_row);
    EXPECT_EQ(ds.rows_expected, -1);
    EXPECT_EQ(ds.row_cap, 0u);
    EXPECT_FALSE(ds.dbcs);
}

// JSON has no literals for NaN and the infinities, so a numeric column takes them as strings, and
// "-0" likewise. Other strings are not numbers: WrongShapesAreRefusedNamingTheMember has "1"
// refused.
TEST(DataSetFile, SpecialNumbers) {
    DataSet ds = parse_data_set(
        R"({"name": "x", "columns": [{"name": "A"}], "rows": [["NaN"], ["Infinity"], ["-Infinity"], ["-0"], [21916.5]]})");
    ASSERT_EQ(ds.rows.size(), 5u);
    EXPECT_TRUE(std::isnan(ds.rows[0][0].num));
    EXPECT_EQ(ds.rows[1][0].num, INFINITY);
    EXPECT_EQ(ds.rows[2][0].num, -INFINITY);
    EXPECT_EQ(ds.rows[3][0].num, 0.0);
    // -0.0 compares equal to 0.0, so the comparison above would pass even if the sign were lost.
    EXPECT_TRUE(std::signbit(ds.rows[3][0].num));
    EXPECT_EQ(ds.rows[4][0].num, 21916.5);
}

TEST(DataSetFile, MalformedJsonNamesLineAndColumn) {
    try {
        parse_data_set("{\n  \"name\": \"x\",\n  \"header\": tru\n}");
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_TRUE(e.located);
        EXPECT_EQ(e.where.line, 3);
        EXPECT_GE(e.where.column, 13);
        EXPECT_LE(e.where.column, 16);
    }
}

// These overflow a double in either direction, and must be refused rather than turned into an
// infinity. The message repeats the number as it was written, so "1E+999999" keeps its capital and
// its plus sign.
TEST(DataSetFile, NumberOutOfRangeIsRefusedWithItsPosition) {
    for (const char* number : {"1e400", "-1e400", "1E+999999"}) {
        try {
            parse_data_set(std::string("{\n  \"columns\": [{}],\n  \"rows\": [[") + number + "]]}");
            ADD_FAILURE() << number << " accepted";
        } catch (const InputError& e) {
            EXPECT_TRUE(e.located) << number;
            EXPECT_EQ(e.where.line, 3) << number;
            EXPECT_NE(std::string(e.what()).find(std::string("out of range: ") + number),
                      std::string::npos)
                << e.what();
        }
    }
}

// A value may claim any length; the host holds its bytes only up to the
// column's length, so no more is kept.
TEST(DataSetFile, ClaimedLengthPadsOnlyToTheColumnsLength) {
    // The padding stops at the smaller of the claimed length and the column's 6: a claim of
    // 2147483647 gives 6 bytes and a claim of 3 gives 3. Text already longer than the column is
    // kept whole, and a negative claim adds nothing. The claim itself is stored unchanged.
    DataSet ds = parse_data_set(
        R"({"columns": [{"type": "C", "length": 6}],
            "rows": [[{"text": "x", "length": 2147483647}], [{"text": "x", "length": 3}],
                     [{"text": "abcdefgh", "length": 2147483647}], [{"text": "x", "length": -5}]]})");
    ASSERT_EQ(ds.rows.size(), 4u);
    EXPECT_EQ(ds.rows[0][0].bytes, "x     ");
    EXPECT_EQ(ds.rows[0][0].length, 2147483647);
    EXPECT_EQ(ds.rows[1][0].bytes, "x  ");
    EXPECT_EQ(ds.rows[1][0].length, 3);
    EXPECT_EQ(ds.rows[2][0].bytes, "abcdefgh");
    EXPECT_EQ(ds.rows[3][0].bytes, "x");
    EXPECT_EQ(ds.rows[3][0].length, -5);
}

TEST(DataSetFile, WrongShapesAreRefusedNamingTheMember) {
    struct Case {
        const char* json;
        const char* member;
    };
    for (Case c :
         {Case{R"([1])", "the file"}, Case{R"({"name": 5})", "name"},
          Case{R"({"name": "x", "header": 1})", "header"},
          Case{R"({"name": "x", "columns": [{"type": "NC"}]})", "columns[0].type"},
          Case{R"({"name": "x", "columns": [{"length": 40000}]})", "columns[0].length"},
          Case{R"({"name": "x", "columns": [{}], "rows": [[1, 2]]})", "rows[0]"},
          Case{R"({"name": "x", "columns": [{}], "rows": [["1"]]})", "rows[0][0]"},
          Case{R"({"name": "x", "columns": [{"type": "C"}], "rows": [[1]]})", "rows[0][0]"}}) {
        try {
            parse_data_set(c.json);
            ADD_FAILURE() << c.json << " accepted";
        } catch (const InputError& e) {
            // rfind with position 0 matches only at the start, so the message must open with the
            // member's path; the rest of its wording is left open here.
            EXPECT_EQ(std::string(e.what()).rfind(c.member, 0), 0u) << c.json << ": " << e.what();
        }
    }
}

// Every field is checked, and a refusal names the member and where it stands.
TEST(DataSetFile, RefusalsGiveTheMembersPosition) {
    // Lines and columns count from 1, and point at the first character of the offending value, not
    // at its key. In the decimals case, 16 starts at column 27.
    struct Case {
        const char* json;
        int line, column;
        const char* message;
    };
    // Where several rows are wrong, the first is the one reported: row 1 has a value too many and
    // row 2 a value of the wrong type, and the error names rows[1]. A row of the wrong size is
    // located at its opening bracket.
    const Case cases[] = {
        {"{\"columns\": [{\"name\": \"A\",\n  \"type\": \"Q\"}], \"rows\": [[1]]}", 2, 11,
         "columns[0].type: expected \"N\" (numeric) or \"C\" (character)"},
        {"{\"columns\": [{}, {\"format_type\": 9}]}", 1, 34,
         "columns[1].format_type: expected 0 to 7 (7: a special format)"},
        {"{\"columns\": [{\"decimals\": 16}]}", 1, 27, "columns[0].decimals: expected 0 to 15"},
        {"{\"columns\": [{}, {}],\n \"rows\": [[1, 2],\n          [3]]}", 3, 11,
         "rows[1]: has 1 values for 2 selected columns"},
        {"{\"columns\": [{\"type\": \"C\"}], \"rows\": [[\"a\"], [\"b\", 1], [true]]}", 1, 46,
         "rows[1]: has 2 values for 1 selected columns"},
        {"{\"columns\": [{\"type\": \"C\"}], \"rows\": [[\"a\"], [{\"t\": 1}]]}", 1, 47,
         "rows[1][0]: expected a string or {\"text\": ..., \"length\": N}"},
        {"{\"name\": \"x\", \"options\": {\"A\": \"1\", \"B\": 2}}", 1, 42,
         "options.B: expected a string"},
        {"[1]", 1, 1, "the file: expected a JSON object"},
    };
    for (const Case& c : cases) {
        try {
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
            parse_data_set(c.json);
            ADD_FAILURE() << c.json << " accepted";
        } catch (const InputError& e) {
            EXPECT_TRUE(e.located) << c.json;
            EXPECT_EQ(e.where.line, c.line) << c.json;
            EXPECT_EQ(e.where.column, c.column) << c.json;
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}

// Only a selected value of 1 puts a column in the rows: 0 and 2 both leave it out, so one value
// fills the row and takes the character column's type and length.
TEST(DataSetFile, RowsHoldOnlySelectedColumns) {
    DataSet ds = parse_data_set(
        R"({"name": "x", "columns": [{"selected": 0}, {"type": "C", "length": 3}, {"selected": 2}], "rows": [["ab"]]})");
    ASSERT_EQ(ds.rows.at(0).size(), 1u);
    EXPECT_TRUE(ds.rows[0][0].is_text);
    EXPECT_EQ(ds.rows[0][0].bytes, "ab ");
}

}  // namespace
}  // namespace wk3export
