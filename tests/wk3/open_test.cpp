// The header that wk3_open writes: record order, the derived fields, widths,
// formats, row format records and the header row of names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/bytes.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "tests/wk3/writer_fixture.h"
#include "wk3/record_types.h"

namespace {

using namespace wk3test;
using standin::Column;
using standin::Service;
namespace record = wk3::record;

// Opens worksheets through the fixture and checks the bytes that reach the file, along with the
// host calls made on the way. A test describes its columns with make, sets context fields and
// calls open; written and written_records give back the raw file and its records, which the
// helpers here narrow by type and read by offset. The context has to be set before open, because
// the header is derived from it there. Two tests call assign_out and wk3_open themselves, to clear
// the call log or measure memory in between.
std::vector<unsigned> types_of(const std::vector<RecordView>& records) {
    std::vector<unsigned> out;
    for (const auto& r : records) out.push_back(r.type);
    return out;
}

// Keeps the records of one type, in file order. Format records share a type and differ in their
// second body byte, so body_byte1 narrows the choice; a negative value turns that filter off. With
// the filter on, records of the type need at least two body bytes.
std::vector<RecordView> of_type(const std::vector<RecordView>& records, unsigned type,
                                int body_byte1 = -1) {
    std::vector<RecordView> out;
    for (const auto& r : records) {
        if (r.type != type) continue;
        // The cast keeps a byte of 0x80 or more from comparing as a negative number where char is
        // signed.
        if (body_byte1 >= 0 && static_cast<unsigned char>(r.body[1]) != body_byte1) continue;
        out.push_back(r);
    }
    return out;
}

// Reads two body bytes, low byte first; the offset does not count the record's four header bytes.
// FF 1F gives 8191.
unsigned body_u16(const RecordView& r, std::size_t offset) {
    return wk3::load_u16(r.body.data(), offset);
}

using OpenTest = Writer;

// The first four bytes are the record header, type 0 and length 0x1A, so the body is 26 bytes
// long; the other four are the start of that body.
TEST_F(OpenTest, FileBeginsWithTheBofBytes) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(hex(written().substr(0, 8)), hex(bytes({0, 0, 0x1A, 0, 0, 0x10, 4, 0})));
}

TEST_F(OpenTest, OpensTheFilerefWithTheOpenOptions) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    auto opens = host_.calls_of(standin::Service::file_open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, "OUT");
    const std::string options = opens[0].text2;
    ASSERT_EQ(options.size(), 24u);
    // Three four-byte integers, low byte first: A2 10 is 0x10A2, or 4258. Bytes 12 to 15 are not
    // checked here.
    EXPECT_EQ(hex(options.substr(0, 12)),
              hex(bytes({0xA2, 0x10, 0, 0, 0x42, 0, 0, 0, 0xFA, 7, 0, 0})));  // 4258, 66, 2042
    EXPECT_EQ(options.substr(16), std::string(8, '\0'));
    EXPECT_NE(static_cast<wk3::wk3_ctl*>(context().control_block())->output_handle, nullptr);
}

// The kind table covers every descriptor, and the option is read before the
// file is opened.
TEST_F(OpenTest, HostCallsBeforeTheHeader) {
    host_.set_charset(true);
    host_.set_option("SS_MISS", "nu");
    make({{.name = "A"}, {.name = "B", .selected = 0}, {.name = "C"}});
    ASSERT_EQ(assign_out(context().get()), 0);
    // Clearing the log after assign_out leaves just the calls of wk3_open to compare.
    host_.clear_calls();
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    const auto& calls = host_.calls();
    ASSERT_GE(calls.size(), 5u);
    const Service before_header[] = {Service::call_alloc, Service::option_get, Service::upcase,
                                     Service::file_open};
    for (std::size_t i = 0; i < std::size(before_header); ++i) {
        EXPECT_EQ(calls[i].service, before_header[i]) << i;
    }
    EXPECT_EQ(calls[0].number, 3);  // one kind byte per descriptor
    EXPECT_EQ(calls[1].text, "SS_MISS");
    EXPECT_EQ(calls[1].number, 80);  // the value buffer's size
    EXPECT_EQ(calls[2].text, "nu");
    // Once the file is open the log may hold nothing but writes, so a later allocation or option
    // read fails here.
    for (std::size_t i = std::size(before_header); i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].service, Service::file_write) << i;
    }
}

// Two expected rows with a header row make 2 the last row, so two of the four format records are
// row formats. B is not selected, which leaves two column records and two labels.
TEST_F(OpenTest, RecordsComeInHeaderOrder) {
    make({{.name = "A"}, {.name = "B", .selected = 0}, {.name = "C"}});
    context().set_header_row(true);
    context().set_rows_expected(2);
    ASSERT_EQ(open(), 0);
    const unsigned f = record::format;
    EXPECT_EQ(
        types_of(written_records()),
        (std::vector<unsigned>{record::bof, record::column, record::column, record::settings3,
                               record::settings4, record::default_width, record::column_widths, f,
                               f, f, f, record::label, record::label}));
}

// A selected value of 2 counts no more than 0 does: B and C alone make up the count, and the
// records number them 0 and 1.
TEST_F(OpenTest, PerColumnRecordsCountTheSelectedDescriptors) {
    make(
        {{.name = "A", .selected = 2}, {.name = "B"}, {.name = "C"}, {.name = "D", .selected = 0}});
    ASSERT_EQ(open(), 0);
    auto records = written_records();
    auto columns = of_type(records, record::column);
    ASSERT_EQ(columns.size(), 2u);
    for (unsigned c = 0; c < 2; ++c) {
        auto column = static_cast<int>(c);
        // FF 1F at offset 6 is the last row, 8191.
        EXPECT_EQ(hex(columns[c].body), hex(bytes({0, column, 1, 0, 0, 0, 0xFF, 0x1F})));
    }
    EXPECT_EQ(static_cast<unsigned char>(records[0].body[11]), 1);  // last column C - 1
    EXPECT_EQ(static_cast<wk3::wk3_ctl*>(context().control_block())->column_count, 2);
}

// Inputs and results of the row derivation. The last row is rows_expected, less one when there is
// no header row, and the same number goes into the BOF and each column record. For example, 3
// gives 3 with the header row and 2 without it.
struct RowsCase {
    std::int32_t rows_expected;
    bool header_row;
    // Limits the row format records but not the last row: 100 rows with a cap of 5 give last row
    // 100 and five records. Zero sets no limit.
    std::uint32_t row_cap;
    unsigned last_row;
    unsigned formatted;  // row format records for rows 1..formatted
};

class OpenRows : public Writer, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(OpenRows, LastRowAndRowFormatRecords) {
    const RowsCase& c = GetParam();
    make({{.name = "A"}, {.name = "B"}});
    context().set_rows_expected(c.rows_expected);
    context().set_header_row(c.header_row);
    context().set_row_cap(c.row_cap);
    ASSERT_EQ(open(), 0);
    auto records = written_records();
    EXPECT_EQ(body_u16(records[0], 8), c.last_row);
    for (const auto& column : of_type(records, record::column)) {
        EXPECT_EQ(body_u16(column, 6), c.last_row);
    }
    auto rows = of_type(records, record::format, record::format_row);
    // Has to stop the test on a mismatch, because the loop below indexes rows up to c.formatted.
    ASSERT_EQ(rows.size(), c.formatted);
    for (unsigned r = 1; r <= c.formatted; ++r) {
        // ASSERT rather than EXPECT, since a wrong body could otherwise be reported 8191 times.
        ASSERT_EQ(hex(rows[r - 1].body), hex(row_format_body(r)));
    }
}

// A count of -1 takes the last worksheet row, 8191, and writes no row formats; 10000 is held to
// 8191. Smaller counts are stored by their low 16 bits: without a header row 0 becomes -1, or
// 0xFFFF, and -2 becomes -3, or 0xFFFD. INT32_MIN less one wraps to 0x7FFFFFFF, whose low half is
// 0xFFFF, and is not held to 8191. A cap of 32768 gives no row format records.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenRows,
    ::testing::Values(RowsCase{-1, false, 0, 8191, 0}, RowsCase{-1, true, 0, 8191, 0},
                      RowsCase{3, true, 0, 3, 3}, RowsCase{3, false, 0, 2, 2},
                      RowsCase{0, false, 0, 0xFFFF, 0}, RowsCase{10000, false, 0, 8191, 8191},
                      RowsCase{10000, true, 0, 8191, 8191}, RowsCase{100, true, 5, 100, 5},
                      RowsCase{100, false, 32768, 99, 0}, RowsCase{-2, false, 0, 0xFFFD, 0},
                      RowsCase{INT32_MIN, false, 0, 0xFFFF, 0}, RowsCase{INT32_MIN, true, 0, 0, 0},
                      RowsCase{INT32_MIN + 1, false, 0, 0, 0}));

// Opens a file for each table row within one test, so a round assigns OUT again and ends with a
// close. Byte 16 of the BOF body is 0x10 when charset is true and the dbcs byte is nonzero, 0x80
// included; otherwise it is 1.
TEST_F(OpenTest, DbcsHostMarksTheBof) {
    struct {
        bool charset;
        std::uint8_t dbcs;
        int byte16;
    } const table[] = {{false, 0, 1}, {true, 0, 1}, {true, 1, 0x10}, {true, 0x80, 0x10}};
    for (const auto& c : table) {
        host_.set_charset(c.charset, c.dbcs);
        host_.clear_calls();
        host_.assign_fileref("OUT", target().string());
        make({{.name = "A"}});
        ASSERT_EQ(open(), 0);
        // The 4 skips the record header, so 16 is an offset into the body.
        EXPECT_EQ(static_cast<unsigned char>(written()[4 + 16]), c.byte16) << int(c.dbcs);
        EXPECT_EQ(static_cast<unsigned char>(written()[4 + 17]), 2);
        request(code::close);
    }
}

// The last column is stored as the count less one in a single byte, so no columns gives 0xFF. The
// width and format records are still written, with just their first four body bytes.
TEST_F(OpenTest, NoOutputColumns) {
    make({});
    ASSERT_EQ(open(), 0);
    auto records = written_records();
    EXPECT_EQ(static_cast<unsigned char>(records[0].body[11]), 0xFF);
    EXPECT_TRUE(of_type(records, record::column).empty());
    ASSERT_EQ(of_type(records, record::column_widths).size(), 1u);
    EXPECT_EQ(hex(of_type(records, record::column_widths)[0].body), hex(bytes({0, 0, 0, 0})));
    auto formats = of_type(records, record::format, record::format_columns);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(hex(formats[0].body), hex(bytes({0, 0, 0, 0})));
}

// After four zero bytes the body holds pairs of output column and low width byte: 300 gives 300 -
// 256 = 44. X takes no column number, so C is column 2. E shows that the whole width, 265, is
// compared with 9 before it is cut to its low byte.
TEST_F(OpenTest, ColumnWidthsListOnlyWidthsOtherThanNine) {
    make({{.name = "A", .type = 'C', .length = 9},
          {.name = "B", .type = 'C', .length = 300},
          {.name = "X", .type = 'C', .length = 20, .selected = 0},
          {.name = "C", .length = 8},
          {.name = "D", .type = 'C', .length = 1},
          {.name = "E", .type = 'C', .length = 265}});  // not 9, though its low byte is
    ASSERT_EQ(open(), 0);
    auto widths = of_type(written_records(), record::column_widths);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(hex(widths[0].body), hex(bytes({0, 0, 0, 0, 1, 44, 2, 8, 3, 1, 4, 9})));
}

// A width of 8 differs from 9, so all 256 columns are listed and the body reaches 4 + 512 = 516
// bytes, the last pair being for column 255.
TEST_F(OpenTest, ColumnWidthRecordListsEveryColumnOfAFullSheet) {
    std::vector<Column> columns(256, Column{.name = "V", .length = 8});
    make(columns);
    ASSERT_EQ(open(), 0);
    auto widths = of_type(written_records(), record::column_widths);
    ASSERT_EQ(widths.size(), 1u);
    ASSERT_EQ(widths[0].body.size(), 4u + 2 * 256);
    EXPECT_EQ(hex(widths[0].body.substr(4 + 2 * 255)), hex(bytes({255, 8})));
}

// Neighbouring columns of equal format share an entry: a fourth byte of 0x80 announces one more
// byte, the number of extra columns. A and B both come to 0x82 and give 82 00 00 80 01, while the
// unselected S has no entry. D's 0x93 is 0x80 plus 16 for type 1 plus 3, the low four bits of
// decimals 0x13. C, with its special byte set, gives 0x72, without the 0x80 bit.
TEST_F(OpenTest, ColumnFormatsFromTheFormatWords) {
    make({{.name = "A", .decimals = 2},
          {.name = "B", .decimals = 2, .format_type = 0},
          {.name = "S", .selected = 0, .format_type = 5},
          {.name = "C", .format_type = 7, .special = 0x82},
          {.name = "D", .decimals = 0x13, .format_type = 1}});
    ASSERT_EQ(open(), 0);
    auto formats = of_type(written_records(), record::format, record::format_columns);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(hex(formats[0].body),
              hex(bytes({0, 0, 0, 0, 0x82, 0, 0, 0x80, 1, 0x72, 0, 0, 0, 0x93, 0, 0, 0})));
}

// Column bytes run from 0 to 255: a 257th output column would overwrite the first.
TEST_F(OpenTest, MoreThan256OutputColumnsAreRefusedBeforeTheFileIsOpened) {
    std::vector<Column> columns(257, Column{.name = "V"});
    make(columns);
    ASSERT_EQ(assign_out(context().get()), 0);
    // Taken after assign_out, this is the memory held before the open; the refusal must leave it
    // unchanged.
    const standin::MemoryUse block_only = host_.call_memory_use();
    host_.clear_calls();
    // The refusal comes before the kind table is allocated and the option is read, so the log
    // stays empty and kinds stays null. Unlike a failure in the middle of the header, it keeps the
    // block and the fileref.
    EXPECT_EQ(wk3::wk3_open(context().get()), static_cast<std::int32_t>(0x8002a87eu));
    EXPECT_TRUE(host_.calls().empty());
    EXPECT_EQ(host_.call_memory_use(), block_only);
    ASSERT_NE(context().control_block(), nullptr);
    EXPECT_EQ(static_cast<wk3::wk3_ctl*>(context().control_block())->kinds, nullptr);
    EXPECT_TRUE(host_.fileref_assigned("OUT"));
    EXPECT_EQ(host_.message(static_cast<std::int32_t>(0x8002a87eu)),
              "the worksheet is full: 8192 rows or 256 columns");
    // With fewer output columns the same block opens.
    context().set_output_count(256);
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    ASSERT_EQ(request(code::close), 0);
    expect_released();
}

TEST_F(OpenTest, TwoHundredFiftySixColumnsFillTheColumnBytes) {
    std::vector<Column> columns(256, Column{.name = "V"});
    make(columns);
    context().set_header_row(true);
    ASSERT_EQ(open(), 0);
    auto records = written_records();
    auto per_column = of_type(records, record::column);
    ASSERT_EQ(per_column.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(per_column[255].body[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(records[0].body[11]), 255);
    auto formats = of_type(records, record::format, record::format_columns);
    // One entry covers the whole sheet: the first column plus 0xFF, or 255, more of the same
    // format.
    EXPECT_EQ(hex(formats[0].body), hex(bytes({0, 0, 0, 0, 0x80, 0, 0, 0x80, 0xFF})));
    auto labels = of_type(records, record::label);
    ASSERT_EQ(labels.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(labels[255].body[3]), 255);
}

// A negative output column count counts as none in every header record.
TEST_F(OpenTest, NegativeOutputCountGivesTheRecordsOfNoColumns) {
    make({{.name = "A"}, {.name = "B"}});
    // The output count drives the width, format and label records, while the column records follow
    // the selected descriptors; that is why two of them still appear.
    context().set_output_count(-1);
    context().set_header_row(true);
    ASSERT_EQ(open(), 0);
    auto records = written_records();
    auto widths = of_type(records, record::column_widths);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(hex(widths[0].body), hex(bytes({0, 0, 0, 0})));
    auto formats = of_type(records, record::format, record::format_columns);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(hex(formats[0].body), hex(bytes({0, 0, 0, 0})));
    EXPECT_TRUE(of_type(records, record::label).empty());
    EXPECT_EQ(of_type(records, record::column).size(), 2u);  // C counts the descriptors
}

// The same refusal for a second open of one block: nothing allocated, opened or written.
TEST_F(OpenTest, SecondOpenIsRefusedAndChangesNothing) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    const standin::MemoryUse after_open = host_.call_memory_use();
    const std::string header = written();
    void* handle = static_cast<wk3::wk3_ctl*>(context().control_block())->output_handle;
    host_.clear_calls();
    // The status is the one given when descriptors run out, but the effect differs: here the data
    // set stays open and takes the row, end_of_data and close that follow.
    EXPECT_EQ(wk3::wk3_open(context().get()), wk3::status::bad_state);
    EXPECT_TRUE(host_.calls().empty());
    EXPECT_EQ(host_.call_memory_use(), after_open);
    ASSERT_NE(context().control_block(), nullptr);
    EXPECT_EQ(static_cast<wk3::wk3_ctl*>(context().control_block())->output_handle, handle);
    EXPECT_EQ(host_.open_file_count(), 1);
    ASSERT_EQ(put_row({standin::Value::number(1)}), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    ASSERT_EQ(request(code::close), 0);
    expect_released();
    // Read back after the close, the file must still start with the first open's header, so the
    // refused open put nothing over it.
    EXPECT_EQ(read_file(target()).substr(0, header.size()), header);
}

// A label body holds two row bytes, a zero, the column, a prefix, the name and a closing zero. The
// prefix is 0x22 for a number, 0x27 for type C and 0x5E for the type byte X. HIDDEN takes no
// column number, so ODD is column 2. Trailing blanks of a name are dropped and leading ones kept.
TEST_F(OpenTest, HeaderRowLabelsCarryTheNamesAndTypePrefix) {
    make({{.name = "AGE"},
          {.name = "NAME", .type = 'C'},
          {.name = "HIDDEN", .selected = 0},
          {.name = "ODD", .type = 'X'},
          {.name = std::string(40, 'L'), .type = 'C'},
          {.name = "  LEAD  "}});
    context().set_header_row(true);
    ASSERT_EQ(open(), 0);
    auto labels = of_type(written_records(), record::label);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(hex(labels[0].body), hex(bytes({0, 0, 0, 0, 0x22, 'A', 'G', 'E', 0})));
    EXPECT_EQ(hex(labels[1].body), hex(bytes({0, 0, 0, 1, 0x27, 'N', 'A', 'M', 'E', 0})));
    EXPECT_EQ(hex(labels[2].body), hex(bytes({0, 0, 0, 2, 0x5E, 'O', 'D', 'D', 0})));
    // Four address bytes, the prefix, 40 letters and the closing zero make 46, so a name of this
    // length is not cut.
    EXPECT_EQ(labels[3].body.size(), 46u);
    EXPECT_EQ(labels[3].body.substr(5), std::string(40, 'L') + '\0');
    EXPECT_EQ(hex(labels[4].body), hex(bytes({0, 0, 0, 4, 0x22, ' ', ' ', 'L', 'E', 'A', 'D', 0})));
}

TEST_F(OpenTest, NoLabelsWithoutTheHeaderRow) {
    make({{.name = "AGE"}});
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(of_type(written_records(), record::label).empty());
}

// An output count of 3 against two selected descriptors sends the walk past the last one. The
// column records follow the selected count and are not affected. The width record needs the walk,
// so open fails there, with the earlier records already in the file, and gives up the fileref and
// its memory.
TEST_F(OpenTest, DescriptorsRunningOutStopBeforeTheWidthRecord) {
    make({{.name = "A"}, {.name = "B", .selected = 0}, {.name = "C"}});
    context().set_output_count(3);
    EXPECT_EQ(open(), wk3::status::bad_state);
    EXPECT_EQ(types_of(written_records()),
              (std::vector<unsigned>{record::bof, record::column, record::column, record::settings3,
                                     record::settings4, record::default_width}));
    EXPECT_FALSE(host_.fileref_assigned("OUT"));
    expect_released();
}

}  // namespace
