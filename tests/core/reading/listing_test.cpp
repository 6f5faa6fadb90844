#include <gtest/gtest.h>

#include "core/reading/cell_grid.h"
#include "core/reading/record_listing.h"
#include "core/reading/wk3_reader.h"
#include "tests/core/reading/wk3_bytes.h"

namespace {

using namespace wk3dump_test;

// The one record after a BOF, as parsed from a file (offset 30).
wk3dump::Record second_record(const Bytes& record_bytes) {
    return wk3dump::parse_records(bof() + record_bytes).at(1);
}

struct Line {
    Bytes record;
    const char* line;
};

TEST(RecordLine, DecodesTheFieldsOfEachWrittenType) {
    const Line lines[] = {
        {eof(), "0000001e EOF 0"},
        {record(31, bytes({0, 7, 1, 0, 0, 0}) + u16(8191)),
         "0000001e COLUMN 8 column=7 last_row=8191"},
        {record(3, bytes({1, 0, 0, 0, 1, 0})), "0000001e SETTINGS3 6 bytes=01 00 00 00 01 00"},
        {record(6, bytes({0, 0, 0, 0, 9})), "0000001e DEFAULT_WIDTH 5 width=9"},
        {record(7, Bytes(4, '\0')), "0000001e COLUMN_WIDTHS 4 widths="},
        {record(7, Bytes(4, '\0') + bytes({0, 12, 3, 44})),
         "0000001e COLUMN_WIDTHS 8 widths=0:12 3:44"},
        {record(19, bytes({0, 1, 0, 0, 0x71, 0, 0, 0, 0x27, 0, 0, 0})),
         "0000001e FORMAT 12 defaults format=0x71 prefix='"},
        {record(19, bytes({0, 0, 0, 0, 0x80, 0, 0, 0x80, 2, 0x81, 0, 0, 0, 0x82, 0, 0, 0})),
         "0000001e FORMAT 17 columns entries=0x80+2 0x81 0x82"},
        {record(19, bytes({0, 0, 0, 0, 0x80, 0, 0, 0x80, 255})),
         "0000001e FORMAT 9 columns entries=0x80+255"},
        {record(19, Bytes(4, '\0')), "0000001e FORMAT 4 columns entries="},
        {record(19, bytes({0, 2}) + u16(300) + u16(0) + u16(299)),
         "0000001e FORMAT 8 row rows=300,299"},
        {record(19, bytes({0, 9, 5})), "0000001e FORMAT 3 form=9 bytes=00 09 05"},
        {label(0, 2, '"', "AGE"), "0000001e LABEL 9 row=0 column=2 prefix=\" text=\"AGE\""},
        {label(4, 0, '\'', "a \"q\"\\\xe9"),
         "0000001e LABEL 13 row=4 column=0 prefix=' text=\"a \\\"q\\\"\\\\\\xe9\""},
        {number(8191, 255, bytes({0, 0, 0, 0, 0, 0, 0, 0xa0, 0x00, 0xc0})),
         "0000001e NUMBER 14 row=8191 column=255 value=-2.5"},
        {number(1, 0, bytes({0x00, 0xd0, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xfb, 0x3f})),
         "0000001e NUMBER 14 row=1 column=0 value=0.10000000000000001"},
        {formula_na(2, 1), "0000001e FORMULA 16 row=2 column=1 NA formula=1f 03"},
        {record(25, address(2, 1) + one + bytes({0x1f, 0x03})),
         "0000001e FORMULA 16 row=2 column=1 value=1 formula=1f 03"},
        {record(2, bytes({0xab})), "0000001e TYPE_2 1 bytes=ab"},
    };
    for (const auto& l : lines) EXPECT_EQ(wk3dump::record_line(second_record(l.record)), l.line);
}

TEST(RecordLine, DecodesTheBof) {
    const auto records = wk3dump::parse_records(bof(8191, 0xff));
    EXPECT_EQ(wk3dump::record_line(records[0]),
              "00000000 BOF 26 last_row=8191 last_column=255 byte16=1");
}

TEST(RecordLine, BodyTooShortForItsFieldsIsAFormatErrorAtTheRecord) {
    const Bytes short_bodies[] = {
        record(31, bytes({0, 1, 1})),                       // no last row
        record(6, bytes({0, 0, 0, 0})),                     // no width
        record(7, Bytes(4, '\0') + bytes({1})),             // half a pair
        record(19, bytes({0, 0, 0, 0, 0x80, 0, 0})),        // entry cut short
        record(19, bytes({0, 0, 0, 0, 0x80, 0, 0, 0x80})),  // count byte missing
        record(19, bytes({0, 2, 1, 0})),                    // row pair cut short
        record(23, address(0, 0)),
    };
    for (const auto& body : short_bodies) {
        const auto record = second_record(body);
        try {
            wk3dump::record_line(record);
            ADD_FAILURE() << "decoded " << wk3dump::type_name(record.type);
        } catch (const wk3dump::FormatError& e) {
            EXPECT_EQ(e.offset, 30u);
        }
    }
}

TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
    const std::pair<const char*, const char*> fields[] = {{"", ""},
                                                          {"plain text", "plain text"},
                                                          {"a,b", "\"a,b\""},
                                                          {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                          {"two\nlines", "\"two\nlines\""},
                                                          {"cr\r", "\"cr\r\""},
                                                          {" spaced ", " spaced "}};
    for (const auto& [text, field] : fields) EXPECT_EQ(wk3dump::csv_field(text), field) << text;
}

wk3dump::Cell number_cell(std::uint16_t row, std::uint8_t column, double v) {
    wk3dump::Cell cell;
    cell.row = row;
    cell.column = column;
    cell.number = v;
    return cell;
}

wk3dump::Cell text_cell(std::uint16_t row, std::uint8_t column, const std::string& text) {
    wk3dump::Cell cell;
    cell.row = row;
    cell.column = column;
    cell.kind = wk3dump::Cell::Kind::label;
    cell.prefix = '\'';
    cell.text = text;
    return cell;
}

TEST(CellGrid, FillsEveryRowAndColumnFromZeroToTheLastCell) {
    wk3dump::Cell na = number_cell(2, 2, 0);
    na.kind = wk3dump::Cell::Kind::na;
    const std::vector<wk3dump::Cell> cells = {text_cell(1, 0, "a,b"), number_cell(1, 1, 0.1), na};
    EXPECT_EQ(wk3dump::cell_grid_csv(cells), ",,\n\"a,b\",0.1,\n,,#N/A\n");
}

TEST(CellGrid, NumbersAreTheShortestTextThatReadsBack) {
    const std::pair<double, const char*> numbers[] = {{1.0, "1"},
                                                      {-2.5, "-2.5"},
                                                      {21916.5, "21916.5"},
                                                      {0.1, "0.1"},
                                                      {1.0 / 3, "0.3333333333333333"},
                                                      {-0.0, "-0"},
                                                      {1e21, "1e+21"},
                                                      {123456789012345680.0, "123456789012345680"}};
    for (const auto& [v, text] : numbers) {
        EXPECT_EQ(wk3dump::cell_grid_csv({number_cell(0, 0, v)}), std::string(text) + "\n") << text;
    }
}

TEST(CellGrid, ALaterCellAtTheSameAddressWins) {
    EXPECT_EQ(wk3dump::cell_grid_csv({number_cell(0, 1, 1), text_cell(0, 1, "x")}), ",x\n");
}

TEST(CellGrid, NoCellsNoLines) { EXPECT_EQ(wk3dump::cell_grid_csv({}), ""); }

}  // namespace
