// The C API end to end over the built engine: typed values to cells, the same
// bytes as the CSV tool where the types agree, the refusals and their words,
// writers one after another and side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/api/writer_fixture.h"
#include "tests/support/files.h"

namespace api_test {
namespace {

namespace fs = std::filesystem;

// Takes writers through open, columns, values in row order and then finish or abandon, and reads
// the result back as cells or raw bytes. Refusals are checked by status and by a fragment of the
// last message, mostly from one table that feeds a parameterised test. Writers are opened on a
// name without extension, and the file is expected at that name plus .WK3. OK wraps a fatal
// assertion, so it fits only functions returning void and, on failure, leaves just the function it
// stands in.
#define OK(call) ASSERT_EQ((call), KVLWK3_OK) << kvlwk3_last_message()

// The length passed is in bytes, so a letter such as ø counts as two. A failed assertion here ends
// this helper only; the calling test runs on.
void put_text(kvlwk3_writer* w, const std::string& text) {
    ASSERT_EQ(kvlwk3_put_text(w, text.data(), text.size()), KVLWK3_OK) << kvlwk3_last_message();
}

TEST_F(WriterTest, TypedValuesBecomeTheirCells) {
    kvlwk3_writer* w = open("typed");
    OK(kvlwk3_add_column(w, "amount", KVLWK3_NUMBER, 0, "fixed.2"));
    OK(kvlwk3_add_column(w, "name", KVLWK3_TEXT, 0, nullptr));
    OK(kvlwk3_add_column(w, "day", KVLWK3_NUMBER, 0, "date"));
    OK(kvlwk3_add_column(w, "at", KVLWK3_NUMBER, 0, "time"));
    OK(kvlwk3_add_column(w, "stamp", KVLWK3_NUMBER, 0, "datetime"));
    OK(kvlwk3_add_column(w, "share", KVLWK3_NUMBER, 0, "percent"));
    OK(kvlwk3_put_number(w, 12.5));
    put_text(w, "Zoë, \"Z\"");
    OK(kvlwk3_put_date(w, 2024, 2, 29));
    // Times are seconds since midnight: 46800 + 300 + 7 = 47107 comes back as 13:05:07.
    OK(kvlwk3_put_time(w, 13 * 3600 + 5 * 60 + 7));
    OK(kvlwk3_put_datetime(w, 86400.0 + 3600));  // 1970-01-02 01:00:00
    OK(kvlwk3_put_number(w, 0.25));
    // Six missing values make up a whole second row. It uses up a row, leaving 8191 - 2 = 8189,
    // yet the cells read back below show no line for it.
    for (int k = 0; k < 6; ++k) OK(kvlwk3_put_missing(w));
    EXPECT_EQ(kvlwk3_rows_left(w), 8191u - 2);
    OK(kvlwk3_finish(w));
    // The cells carry values, not their display: fixed.2 still reads 12.5 and percent reads 0.25.
    // Text with a comma or a quote comes back quoted, its inner quotes doubled.
    EXPECT_EQ(cells(path("typed.WK3")),
              "amount,name,day,at,stamp,share\n"
              "12.5,\"Zoë, \"\"Z\"\"\",2024-02-29,13:05:07,1970-01-02 01:00:00,0.25\n");
}

// Many numbers in one call run across rows, NaN missing, and stop at a
// column that is not a plain number one, keeping those before it.
TEST_F(WriterTest, NumbersAtOnceAcrossRows) {
    kvlwk3_writer* w = open("block");
    OK(kvlwk3_add_column(w, "a", KVLWK3_NUMBER, 0, nullptr));
    OK(kvlwk3_add_column(w, "b", KVLWK3_NUMBER, 0, "percent"));
    OK(kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date"));
    const double nan = std::nan("");
    const double values[] = {1, 0.5, 2, nan, 3, 0.25};
    EXPECT_EQ(kvlwk3_put_numbers(w, values, 3), KVLWK3_BAD_VALUE);
    EXPECT_NE(std::string(kvlwk3_last_message())
                  .find("row 1, column 3 (d): the column takes a date, not a number"),
              std::string::npos);
    OK(kvlwk3_put_date(w, 2000, 1, 1));
    OK(kvlwk3_put_numbers(w, values + 3, 2));
    OK(kvlwk3_put_missing(w));
    OK(kvlwk3_finish(w));
    EXPECT_EQ(cells(path("block.WK3")), "a,b,d\n1,0.5,2000-01-01\n,3,\n");
}

// Texts in one call run across rows as numbers do, with missing ones, and a
// refusal keeps the values before it.
TEST_F(WriterTest, TextsAtOnceAcrossRows) {
    kvlwk3_writer* w = open("texts");
    OK(kvlwk3_add_column(w, "a", KVLWK3_TEXT, 0, nullptr));
    OK(kvlwk3_add_column(w, "b", KVLWK3_TEXT, 4, nullptr));
    const char text[] = "Zoëxyzlongerthan4";
    const size_t offsets[] = {0, 4, 4, 7, 18};
    const unsigned char missing[] = {0, 1, 0, 0};
    EXPECT_EQ(kvlwk3_put_texts(w, text, offsets, missing, 4), KVLWK3_BAD_VALUE);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("row 2, column 2 (b): a value of 11 bytes"),
              std::string::npos)
        << kvlwk3_last_message();
    put_text(w, "z");
    OK(kvlwk3_finish(w));
    EXPECT_EQ(cells(path("texts.WK3")), "a,b\nZoë,\nxyz,z\n");
}

// Rows given column by column make the same bytes as the same values put one
// at a time; a refused block keeps none of its rows.
TEST_F(WriterTest, RowsColumnByColumnAsValueByValue) {
    auto columns = [](kvlwk3_writer* w) {
        OK(kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, "fixed.2"));
        OK(kvlwk3_add_column(w, "t", KVLWK3_TEXT, 0, nullptr));
        OK(kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date"));
        OK(kvlwk3_add_column(w, "at", KVLWK3_NUMBER, 0, "time"));
        OK(kvlwk3_add_column(w, "s", KVLWK3_NUMBER, 0, "datetime"));
    };
    kvlwk3_writer* one = open("one");
    columns(one);
    OK(kvlwk3_put_number(one, 1.5));
    put_text(one, "Ås");
    OK(kvlwk3_put_date(one, 2024, 2, 29));
    OK(kvlwk3_put_time(one, 3600.5));
    OK(kvlwk3_put_datetime(one, 1e9));
    OK(kvlwk3_put_missing(one));
    OK(kvlwk3_put_missing(one));
    OK(kvlwk3_put_date(one, 1900, 1, 1));
    OK(kvlwk3_put_missing(one));
    OK(kvlwk3_put_missing(one));
    OK(kvlwk3_finish(one));

    kvlwk3_writer* block = open("block");
    columns(block);
    const double nan = std::nan("");
    const double n[] = {1.5, nan}, d[] = {19782, -25567}, at[] = {3600.5, 7}, s[] = {1e9, nan};
    const size_t offsets[] = {0, 3, 3};
    const unsigned char t_missing[] = {0, 1}, at_missing[] = {0, 1};
    const kvlwk3_column_values good[] = {{n, nullptr, nullptr, nullptr},
                                         {nullptr, "Ås", offsets, t_missing},
                                         {d, nullptr, nullptr, nullptr},
                                         {at, nullptr, nullptr, at_missing},
                                         {s, nullptr, nullptr, nullptr}};
    const double late[] = {19782, 47482};  // then 2100-01-01
    kvlwk3_column_values refused[5];
    std::copy(std::begin(good), std::end(good), refused);
    refused[2].numbers = late;
    EXPECT_EQ(kvlwk3_put_rows(block, 2, refused), KVLWK3_BAD_VALUE);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("row 2, column 3 (d): the date 2100-01-01"),
              std::string::npos)
        << kvlwk3_last_message();
    EXPECT_EQ(kvlwk3_rows_left(block), 8191u);
    OK(kvlwk3_put_rows(block, 2, good));
    OK(kvlwk3_finish(block));
    EXPECT_EQ(wk3test::read_file(path("block.WK3")), wk3test::read_file(path("one.WK3")));
}

TEST_F(WriterTest, PartsAreNamedAsTheToolNamesThem) {
    const struct {
        const char* output;
        size_t part;
        const char* name;
    } cases[] = {{"out", 1, "out.WK3"},
                 {"out", 2, "out_2.WK3"},
                 {"d.x/t.wk3", 3, "d.x/t_3.wk3"},
                 {"d.x/t", 12, "d.x/t_12.WK3"}};
    for (const auto& c : cases) {
        char* name = nullptr;
        OK(kvlwk3_part_name(c.output, c.part, &name));
        EXPECT_STREQ(name, c.name);
        kvlwk3_free(name);
    }
}

void put_rows_numbered(kvlwk3_writer* w, int rows) {
    for (int row = 0; row < rows; ++row) OK(kvlwk3_put_number(w, row));
}

// One writer with split takes more rows than a worksheet holds; its parts
// are named and put in place as wk3export --split puts them, all or none.
TEST_F(WriterTest, SplitWritesEveryPartOrNone) {
    kvlwk3_options o = options();
    o.split = 1;
    kvlwk3_writer* w = open("long", o);
    OK(kvlwk3_add_column(w, "row", KVLWK3_NUMBER, 0, nullptr));
    EXPECT_EQ(kvlwk3_parts(w), 1u);
    put_rows_numbered(w, 8191);
    EXPECT_EQ(kvlwk3_rows_left(w), 8191u);
    EXPECT_EQ(kvlwk3_parts(w), 1u);
    put_rows_numbered(w, 8191 + 5);
    EXPECT_EQ(kvlwk3_rows_left(w), 8191u - 5);
    EXPECT_EQ(kvlwk3_parts(w), 3u);
    wk3test::write_file(path("long_4.WK3"), "an earlier, longer run");
    OK(kvlwk3_finish(w));
    EXPECT_EQ(cells(path("long_3.WK3")), "row\n8191\n8192\n8193\n8194\n8195\n");
    const std::string first = cells(path("long.WK3"));
    EXPECT_EQ(first.substr(0, 8), "row\n0\n1\n");
    EXPECT_FALSE(fs::exists(path("long_4.WK3")));

    // A part that cannot be put in place leaves every earlier file as it was.
    fs::create_directory(path("short_2.WK3"));
    wk3test::write_file(path("short.WK3"), "older");
    kvlwk3_writer* v = open("short", o);
    OK(kvlwk3_add_column(v, "row", KVLWK3_NUMBER, 0, nullptr));
    put_rows_numbered(v, 8192);
    EXPECT_EQ(kvlwk3_finish(v), KVLWK3_ENGINE_FAILED);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("short_2.WK3"), std::string::npos)
        << kvlwk3_last_message();
    EXPECT_EQ(wk3test::read_file(path("short.WK3")), "older");
}

// The parts are the bytes wk3export --split writes for the same table.
TEST_F(WriterTest, SplitPartsAreTheToolsParts) {
    std::string table = "row,name\n";
    for (int row = 0; row < 8191 + 3; ++row)
        table += std::to_string(row) + ",n" + std::to_string(row % 7) + "\n";
    const std::string csv = dir_.write("long.csv", table);
    const std::string command = std::string(WK3EXPORT_EXECUTABLE) + " --quiet --no-sync --split '" +
                                csv + "' '" + path("tool") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    kvlwk3_options o = options();
    o.split = 1;
    kvlwk3_writer* w = open("api", o);
    OK(kvlwk3_add_column(w, "row", KVLWK3_NUMBER, 0, nullptr));
    OK(kvlwk3_add_column(w, "name", KVLWK3_TEXT, 0, nullptr));
    for (int row = 0; row < 8191 + 3; ++row) {
        OK(kvlwk3_put_number(w, row));
        put_text(w, "n" + std::to_string(row % 7));
    }
    OK(kvlwk3_finish(w));
    EXPECT_EQ(wk3test::read_file(path("api.WK3")), wk3test::read_file(path("tool.WK3")));
    EXPECT_EQ(wk3test::read_file(path("api_2.WK3")), wk3test::read_file(path("tool_2.WK3")));
}

TEST_F(WriterTest, SplitRefusesAnotherExtensionAtOpen) {
    kvlwk3_options o = options();
    o.split = 1;
    kvlwk3_writer* w = nullptr;
    EXPECT_EQ(kvlwk3_open(path("t.xls").c_str(), &o, &w), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(w, nullptr);
}

TEST_F(WriterTest, MissingNumbersAsNaWhenAsked) {
    kvlwk3_options o = options();
    o.missing_as_na = 1;
    // Without the names row the data starts on the first line. The missing value there shows as
    // #N/A, so its row keeps a line of its own.
    o.names_row = 0;
    kvlwk3_writer* w = open("na", o);
    OK(kvlwk3_add_column(w, "x", KVLWK3_NUMBER, 0, nullptr));
    OK(kvlwk3_put_missing(w));
    OK(kvlwk3_put_number(w, 3));
    OK(kvlwk3_finish(w));
    EXPECT_EQ(cells(path("na.WK3")), "#N/A\n3\n");
}

// The tool run on a CSV of the same table, whose inference gives the types
// the API was told.
TEST_F(WriterTest, SameBytesAsTheCsvTool) {
    // One empty field falls in the date column and one in the number column, so both kinds of
    // missing value are compared with the tool's.
    const std::string csv = dir_.write("table.csv",
                                       "id,city,born\n"
                                       "1,Oslo,1990-05-17\n"
                                       "2,Bergen,\n"
                                       ",Tromsø,2001-12-31\n");
    // The paths are in single quotes for the shell, and --no-sync matches the sync = 0 of the
    // fixture's options.
    const std::string command = std::string(WK3EXPORT_EXECUTABLE) + " --quiet --no-sync '" + csv +
                                "' '" + path("tool") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    kvlwk3_writer* w = open("api");
    OK(kvlwk3_add_column(w, "id", KVLWK3_NUMBER, 0, nullptr));
    OK(kvlwk3_add_column(w, "city", KVLWK3_TEXT, 0, nullptr));
    OK(kvlwk3_add_column(w, "born", KVLWK3_NUMBER, 0, "date"));
    OK(kvlwk3_put_number(w, 1));
    put_text(w, "Oslo");
    OK(kvlwk3_put_date(w, 1990, 5, 17));
    OK(kvlwk3_put_number(w, 2));
    put_text(w, "Bergen");
    OK(kvlwk3_put_missing(w));
    // The missing value before this one closed Bergen's row; this one is the empty id that opens
    // the third row.
    OK(kvlwk3_put_missing(w));
    put_text(w, "Tromsø");
    OK(kvlwk3_put_date(w, 2001, 12, 31));
    OK(kvlwk3_finish(w));
    // Whole files are compared, so the differing output names must leave no trace in the bytes.
    EXPECT_EQ(wk3test::read_file(path("api.WK3")), wk3test::read_file(path("tool.WK3")));
}

// One row of the refusal table. The label becomes part of a test name, so it must be unique and
// hold only letters, digits and underscores. PrintTo is found by GoogleTest through the argument's
// namespace and shows the label in place of the struct's raw content.
struct Refused {
    const char* label;
    int status;
    const char* words;  // in the message
    // Puts what is refused last; returns its status.
    int (*step)(kvlwk3_writer* w);
    friend void PrintTo(const Refused& r, std::ostream* os) { *os << r.label; }
};

// Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "c" + text.
std::string numbered(const char* stem, int k) {
    std::string name = stem;
    name += std::to_string(k);
    return name;
}

// Returns the first status that is not zero, so a caller can pass it straight on. The text
// column's width of 3 is what the too-wide case relies on, and the count of two columns is what
// the half-row test's message names.
int two_columns(kvlwk3_writer* w) {
    if (int s = kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr)) return s;
    return kvlwk3_add_column(w, "t", KVLWK3_TEXT, 3, nullptr);
}

const Refused refusals[] = {
    {"TextIntoNumber", KVLWK3_BAD_VALUE, "takes a number, not text",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         return kvlwk3_put_text(w, "a", 1);
     }},
    {"DateIntoPlainNumber", KVLWK3_BAD_VALUE, "takes a number, not a date",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         return kvlwk3_put_date(w, 2000, 1, 1);
     }},
    {"TextWiderThanItsColumn", KVLWK3_BAD_VALUE, "wider than its 3",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         return kvlwk3_put_text(w, "abcd", 4);
     }},
    {"NoSuchDay", KVLWK3_BAD_VALUE, "row 1, column 1 (d): the date 2023-02-29 is no day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date")) return s;
         return kvlwk3_put_date(w, 2023, 2, 29);
     }},
    {"DayBeforeTheWorksheets", KVLWK3_BAD_VALUE,
     "the date 1899-12-31 is no day a worksheet holds (1900-01-01 to 2099-12-31): give it as "
     "missing, or the column as text",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date")) return s;
         return kvlwk3_put_date(w, 1899, 12, 31);
     }},
    {"TimeOfADayAndMore", KVLWK3_BAD_VALUE,
     "row 1, column 1 (t): the time 90000 s is outside a day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_NUMBER, 0, "time")) return s;
         return kvlwk3_put_time(w, 90000);
     }},
    {"TimeAWholeDay", KVLWK3_BAD_VALUE, "the time 86400 s is outside a day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_NUMBER, 0, "time")) return s;
         return kvlwk3_put_time(w, 86400);
     }},
    {"TimeBeforeTheDay", KVLWK3_BAD_VALUE, "the time -1 s is outside a day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_NUMBER, 0, "time")) return s;
         return kvlwk3_put_time(w, -1);
     }},
    {"TimeFarBeyond", KVLWK3_BAD_VALUE, "row 2, column 2 (t): the time 1e+12 s is outside a day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr)) return s;
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_NUMBER, 0, "time")) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         if (int s = kvlwk3_put_time(w, 86399.5)) return s;
         if (int s = kvlwk3_put_number(w, 2)) return s;
         return kvlwk3_put_time(w, 1e12);
     }},
    {"TimeInfinite", KVLWK3_BAD_VALUE, "inf is no number a worksheet holds",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_NUMBER, 0, "time")) return s;
         return kvlwk3_put_time(w, HUGE_VAL);
     }},
    {"NumberInfinite", KVLWK3_BAD_VALUE, "row 2, column 1 (n): inf is no number a worksheet holds",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         if (int s = kvlwk3_put_text(w, "a", 1)) return s;
         return kvlwk3_put_number(w, HUGE_VAL);
     }},
    {"NumberMinusInfinite", KVLWK3_BAD_VALUE,
     "row 1, column 1 (n): -inf is no number a worksheet holds",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         return kvlwk3_put_number(w, -HUGE_VAL);
     }},
    {"NumbersWithAnInfinite", KVLWK3_BAD_VALUE,
     "row 2, column 2 (b): -inf is no number a worksheet holds",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "a", KVLWK3_NUMBER, 0, nullptr)) return s;
         if (int s = kvlwk3_add_column(w, "b", KVLWK3_NUMBER, 0, nullptr)) return s;
         const double values[] = {1, 2, 3, -HUGE_VAL, 5};
         return kvlwk3_put_numbers(w, values, 5);
     }},
    {"NulInAText", KVLWK3_BAD_VALUE,
     "row 1, column 2 (t): a NUL byte at byte 3 of the text, which a label cannot hold: remove it",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         return kvlwk3_put_text(w, "ab\0cd", 5);
     }},
    {"NameTwice", KVLWK3_BAD_NAME, "appears twice",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "Name", KVLWK3_NUMBER, 0, nullptr)) return s;
         return kvlwk3_add_column(w, "NAME ", KVLWK3_TEXT, 0, nullptr);
     }},
    {"NameTooLong", KVLWK3_BAD_NAME, "longer than 40 bytes",
     [](kvlwk3_writer* w) {
         return kvlwk3_add_column(w, std::string(41, 'n').c_str(), KVLWK3_NUMBER, 0, nullptr);
     }},
    {"NameOutsideTheCodePage", KVLWK3_BAD_NAME, "column 名",
     [](kvlwk3_writer* w) { return kvlwk3_add_column(w, "名", KVLWK3_NUMBER, 0, nullptr); }},
    {"UnknownFormat", KVLWK3_BAD_FORMAT, "no display format is named dotted",
     [](kvlwk3_writer* w) { return kvlwk3_add_column(w, "x", KVLWK3_NUMBER, 0, "dotted"); }},
    {"DateFormatOnText", KVLWK3_BAD_FORMAT, "a text column takes no date format",
     [](kvlwk3_writer* w) { return kvlwk3_add_column(w, "x", KVLWK3_TEXT, 0, "date"); }},
    {"NumberFormatOnText", KVLWK3_BAD_FORMAT, "column x: a text column takes no fixed.2 format",
     [](kvlwk3_writer* w) { return kvlwk3_add_column(w, "x", KVLWK3_TEXT, 0, "fixed.2"); }},
    {"LetterOutsideTheCodePage", KVLWK3_BAD_VALUE,
     "row 2, column 2 (t): character U+20AC has no place in CP850: give the code page "
     "CP850//TRANSLIT",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         if (int s = kvlwk3_put_text(w, "a", 1)) return s;
         if (int s = kvlwk3_put_number(w, 2)) return s;
         return kvlwk3_put_text(w, "\xe2\x82\xac", 3);
     }},
    {"DatetimeBeforeTheWorksheets", KVLWK3_BAD_VALUE,
     "row 1, column 1 (d): the datetime 1897-02-11 15:06:40 is no day",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "datetime")) return s;
         return kvlwk3_put_datetime(w, -2300000000.0);
     }},
    {"TextsIntoANumberColumn", KVLWK3_BAD_VALUE, "row 1, column 1 (n): the column takes a number",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         const size_t offsets[] = {0, 1};
         return kvlwk3_put_texts(w, "a", offsets, nullptr, 1);
     }},
    {"TextsOffsetsBackwards", KVLWK3_BAD_ARGUMENT, "offsets[1] is before offsets[0]",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "t", KVLWK3_TEXT, 0, nullptr)) return s;
         const size_t offsets[] = {2, 1};
         return kvlwk3_put_texts(w, "ab", offsets, nullptr, 1);
     }},
    {"RowsFromMidRow", KVLWK3_BAD_STATE, "rows start at a row's first column",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         const kvlwk3_column_values none[2] = {};
         return kvlwk3_put_rows(w, 0, none);
     }},
    {"RowsWithoutNumbers", KVLWK3_BAD_ARGUMENT, "column 1 (n): a number column's values need",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         const kvlwk3_column_values none[2] = {};
         return kvlwk3_put_rows(w, 1, none);
     }},
    {"RowsWithAHalfDay", KVLWK3_BAD_VALUE, "row 1, column 1 (d): a date is a whole number of days",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "d", KVLWK3_NUMBER, 0, "date")) return s;
         const double days[] = {0.5};
         kvlwk3_column_values column{days, nullptr, nullptr, nullptr};
         return kvlwk3_put_rows(w, 1, &column);
     }},
    {"PartNameOfAnotherExtension", KVLWK3_BAD_ARGUMENT, "only WK3 files are written",
     [](kvlwk3_writer*) {
         char* name = nullptr;
         return kvlwk3_part_name("out.xls", 1, &name);
     }},
    {"UnknownType", KVLWK3_BAD_ARGUMENT, "KVLWK3_NUMBER or KVLWK3_TEXT",
     [](kvlwk3_writer* w) { return kvlwk3_add_column(w, "x", 7, 0, nullptr); }},
    {"ColumnAfterAValue", KVLWK3_BAD_STATE, "columns come before the first value",
     [](kvlwk3_writer* w) {
         if (int s = two_columns(w)) return s;
         if (int s = kvlwk3_put_number(w, 1)) return s;
         return kvlwk3_add_column(w, "late", KVLWK3_NUMBER, 0, nullptr);
     }},
    {"ValueBeforeAnyColumn", KVLWK3_BAD_STATE, "before any column",
     [](kvlwk3_writer* w) { return kvlwk3_put_number(w, 1); }},
    {"ColumnBeyondTheLast", KVLWK3_TOO_MANY_COLUMNS, "a worksheet has 256",
     [](kvlwk3_writer* w) {
         for (int k = 0; k < 256; ++k)
             if (int s = kvlwk3_add_column(w, numbered("c", k).c_str(), KVLWK3_NUMBER, 0, nullptr))
                 return s;
         return kvlwk3_add_column(w, "c256", KVLWK3_NUMBER, 0, nullptr);
     }},
    {"RowBeyondTheLast", KVLWK3_TOO_MANY_ROWS, "holds 8191 data rows (8192 with the names row)",
     [](kvlwk3_writer* w) {
         if (int s = kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr)) return s;
         while (kvlwk3_rows_left(w) > 0)
             if (int s = kvlwk3_put_number(w, 1)) return s;
         return kvlwk3_put_number(w, 1);
     }},
};

// WriterTest brings the scratch directory and open(); WithParamInterface adds GetParam() without a
// second Test base.
class Refusal : public WriterTest, public ::testing::WithParamInterface<Refused> {};

// Refused in words, and the writer goes on as before the refused call: it
// still finishes (or, for a row left half put, refuses to).
TEST_P(Refusal, SaysWhyAndKeepsTheWriter) {
    const Refused& r = GetParam();
    kvlwk3_writer* w = open("refused");
    ASSERT_EQ(r.step(w), r.status);
    EXPECT_NE(std::string(kvlwk3_last_message()).find(r.words), std::string::npos)
        << kvlwk3_last_message();
    // Zero tells the API's own refusals from the engine's, which come with a status other than
    // zero.
    EXPECT_EQ(kvlwk3_engine_status(), 0);
    kvlwk3_abandon(w);
    EXPECT_FALSE(fs::exists(path("refused.WK3")));
}

INSTANTIATE_TEST_SUITE_P(Api, Refusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WriterTest, AFullWorksheetFinishesAndTheNextFileTakesTheRest) {
    std::vector<std::string> parts;
    kvlwk3_writer* w = nullptr;
    // Rows 0 to 8190 fill part1. At row 8191 no rows are left, so that file is finished and part2
    // takes 8191 to 8195. The null test comes first because there is no writer to ask before the
    // first row.
    for (int row = 0; row < 8191 + 5; ++row) {
        if (w == nullptr || kvlwk3_rows_left(w) == 0) {
            if (w != nullptr) {
                OK(kvlwk3_finish(w));
            }
            parts.push_back("part" + std::to_string(parts.size() + 1));
            w = open(parts.back());
            OK(kvlwk3_add_column(w, "row", KVLWK3_NUMBER, 0, nullptr));
        }
        OK(kvlwk3_put_number(w, row));
    }
    OK(kvlwk3_finish(w));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(cells(path("part2.WK3")), "row\n8191\n8192\n8193\n8194\n8195\n");
}

TEST_F(WriterTest, AnIncompleteRowIsRefusedAtFinishAndNothingWritten) {
    kvlwk3_writer* w = open("half");
    OK(two_columns(w));
    OK(kvlwk3_put_number(w, 1));
    EXPECT_EQ(kvlwk3_finish(w), KVLWK3_BAD_STATE);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("1 of its 2 values"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("half.WK3")));
}

// A program killed between naming its finished file and putting it in place
// leaves it hidden: the next finish in that directory removes it, as the
// tool's run does.
TEST_F(WriterTest, AFinishRemovesWhatAKilledRunLeftInItsDirectory) {
    wk3test::write_file(path(".wk3abcdefghijkl"), std::string(40000, 'w'));
    kvlwk3_writer* w = open("after");
    OK(two_columns(w));
    OK(kvlwk3_finish(w));
    EXPECT_FALSE(fs::exists(path(".wk3abcdefghijkl")));
    EXPECT_TRUE(fs::exists(path("after.WK3")));
}

TEST_F(WriterTest, AbandonLeavesTheOlderFile) {
    wk3test::write_file(path("kept.WK3"), "older");
    kvlwk3_writer* w = open("kept");
    OK(two_columns(w));
    OK(kvlwk3_put_number(w, 1));
    kvlwk3_abandon(w);
    // Abandoning null must do nothing, so that clean-up code can call it without a check.
    kvlwk3_abandon(nullptr);
    EXPECT_EQ(wk3test::read_file(path("kept.WK3")), "older");
}

TEST_F(WriterTest, TheEnginesRefusalComesWithItsStatusAndWords) {
    // The directory does not exist, yet open and add_column must succeed: the output path is first
    // refused at finish.
    kvlwk3_writer* w = open("no/such/dir/out");
    OK(kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr));
    EXPECT_EQ(kvlwk3_finish(w), KVLWK3_ENGINE_FAILED);
    EXPECT_NE(kvlwk3_engine_status(), 0);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("cannot be opened"), std::string::npos)
        << kvlwk3_last_message();
}

TEST_F(WriterTest, AMissingEngineSaysWhereItWasLooked) {
    kvlwk3_options o = options();
    // Kept in a named string because options hold only a pointer to it, and the message is
    // searched for the same path later.
    const std::string engine = path("nowhere.so");
    o.engine = engine.c_str();
    kvlwk3_writer* w = open("lost", o);
    OK(kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr));
    EXPECT_EQ(kvlwk3_finish(w), KVLWK3_NO_ENGINE);
    EXPECT_NE(std::string(kvlwk3_last_message()).find(engine), std::string::npos);
}

TEST_F(WriterTest, NullArgumentsAreRefused) {
    kvlwk3_writer* w = nullptr;
    EXPECT_EQ(kvlwk3_open(nullptr, nullptr, &w), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(kvlwk3_open("x", nullptr, nullptr), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(kvlwk3_put_number(nullptr, 1), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(kvlwk3_finish(nullptr), KVLWK3_BAD_ARGUMENT);
    // Looks at the message of the last call only, the finish on null.
    EXPECT_NE(std::string(kvlwk3_last_message()).find("null"), std::string::npos);
}

// Leaves the finish to the caller, which lets the side-by-side test hold two filled writers at
// once and choose their order.
void write_small(kvlwk3_writer* w, double value) {
    ASSERT_EQ(kvlwk3_add_column(w, "v", KVLWK3_NUMBER, 0, nullptr), KVLWK3_OK);
    ASSERT_EQ(kvlwk3_put_number(w, value), KVLWK3_OK);
}

// As wk3export refuses it: the engine would write a hidden ".WK3.WK3".
TEST_F(WriterTest, AnOutputNameThatIsTheExtensionAloneIsRefused) {
    fs::create_directory(path("sub"));
    for (const std::string& output :
         {path(".WK3"), path(".wk3"), path("sub/.WK3"), "'" + path(".WK3") + "'"}) {
        kvlwk3_writer* w = nullptr;
        EXPECT_EQ(kvlwk3_open(output.c_str(), nullptr, &w), KVLWK3_BAD_ARGUMENT) << output;
        EXPECT_EQ(w, nullptr);
        EXPECT_NE(std::string(kvlwk3_last_message()).find("has no name before its extension"),
                  std::string::npos)
            << kvlwk3_last_message();
    }
    for (const char* name : {".WK3x", "sub/a.WK3"}) {
        kvlwk3_writer* w = open(name);
        write_small(w, 1);
        OK(kvlwk3_finish(w));
    }
    EXPECT_TRUE(fs::exists(path(".WK3x.WK3")));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_.path()))
        EXPECT_NE(e.path().filename(), ".WK3.WK3") << e.path();
}

TEST_F(WriterTest, ReadingWhatIsNoWorksheetIsRefused) {
    char* csv = nullptr;
    std::size_t bytes = 0;
    const std::string file = dir_.write("plain.WK3", "not a worksheet");
    EXPECT_EQ(kvlwk3_read_cells(file.c_str(), nullptr, &csv, &bytes), KVLWK3_NOT_READABLE);
    // A refused read leaves the pointer null, so there is nothing to free.
    EXPECT_EQ(csv, nullptr);
    EXPECT_NE(std::string(kvlwk3_last_message()).find(file), std::string::npos);
}

TEST_F(WriterTest, WritersOneAfterAnother) {
    // All 300 writers use the same name, so each finish must replace the file before it; only the
    // last value, 299, is left.
    for (int k = 0; k < 300; ++k) {
        kvlwk3_writer* w = open("seq");
        write_small(w, k);
        OK(kvlwk3_finish(w));
    }
    EXPECT_EQ(cells(path("seq.WK3")), "v\n299\n");
}

// Rows are kept until finish, so writers may be open together; their
// finishes take turns at the one engine, also from other threads.
TEST_F(WriterTest, WritersSideBySide) {
    kvlwk3_writer* a = open("a");
    kvlwk3_writer* b = open("b");
    write_small(a, 1);
    write_small(b, 2);
    // Finished in the reverse of the order they were opened, to show that neither depends on the
    // other.
    OK(kvlwk3_finish(b));
    OK(kvlwk3_finish(a));
    std::vector<std::thread> threads;
    // -1 stays in place for a thread that returns before its finish. Each thread writes only its
    // own element, so no lock is needed, and the vector is read after every join.
    std::vector<int> statuses(4, -1);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            kvlwk3_options o = options();
            kvlwk3_writer* w = nullptr;
            const std::string name = path(numbered("t", k));
            if (kvlwk3_open(name.c_str(), &o, &w) != KVLWK3_OK) return;
            kvlwk3_add_column(w, "v", KVLWK3_NUMBER, 0, nullptr);
            kvlwk3_put_number(w, k);
            statuses[k] = kvlwk3_finish(w);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(statuses, std::vector<int>(4, KVLWK3_OK));
    EXPECT_EQ(cells(path("a.WK3")), "v\n1\n");
    EXPECT_EQ(cells(path("b.WK3")), "v\n2\n");
    EXPECT_EQ(cells(path("t3.WK3")), "v\n3\n");
}

}  // namespace
}  // namespace api_test
