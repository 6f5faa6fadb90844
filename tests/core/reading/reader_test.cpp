#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/reading/wk3_reader.h"
#include "tests/core/reading/wk3_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace wk3dump_test;
using wk3dump::Cell;

TEST(ParseRecords, SplitsTheTinyFileIntoBackToBackRecords) {
    const auto records = wk3dump::parse_records(tiny_file());
    struct Expected {
        std::size_t offset;
        std::uint16_t type;
        std::size_t length;
    };
    const Expected expected[] = {{0, 0, 26}, {30, 22, 9}, {43, 23, 14}, {61, 25, 16}, {81, 1, 0}};
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].offset, expected[i].offset);
        EXPECT_EQ(records[i].type, expected[i].type);
        EXPECT_EQ(records[i].body.size(), expected[i].length);
    }
    EXPECT_EQ(Bytes(records[2].body.begin(), records[2].body.end()), address(1, 0) + one);
}

TEST(SplitRecords, ReadsATailThatStartsAfterTheHeaderAtItsOffset) {
    const Bytes file = tiny_file();
    const std::size_t header = 30;  // the BOF record
    const auto records = wk3dump::split_records(file.substr(header), header);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].type, 22);
    EXPECT_EQ(records[0].offset, header);
    EXPECT_EQ(records[3].offset, 81u);
    EXPECT_EQ(wk3dump::split_records(Bytes()).size(), 0u);
    // A whole file still must begin with BOF.
    EXPECT_THROW(wk3dump::parse_records(file.substr(header)), wk3dump::FormatError);
}

TEST(SplitRecords, RefusesBytesThatEndInsideARecordAtTheFileOffset) {
    const Bytes tail = number(1, 0, one);
    try {
        wk3dump::split_records(tail + tail.substr(0, 7), 100);
        FAIL() << "accepted";
    } catch (const wk3dump::FormatError& e) {
        EXPECT_EQ(e.offset, 100 + tail.size());
    }
}

TEST(Cells, ReadsLabelNumberAndNaInFileOrder) {
    const auto found = wk3dump::cells(wk3dump::parse_records(tiny_file()));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].kind, Cell::Kind::label);
    EXPECT_EQ(found[0].row, 0);
    EXPECT_EQ(found[0].column, 0);
    EXPECT_EQ(found[0].prefix, '"');
    EXPECT_EQ(found[0].text, "AGE");
    EXPECT_EQ(found[1].kind, Cell::Kind::number);
    EXPECT_EQ(found[1].row, 1);
    EXPECT_EQ(found[1].column, 0);
    EXPECT_EQ(found[1].number, 1.0);
    EXPECT_EQ(found[2].kind, Cell::Kind::na);
    EXPECT_EQ(found[2].row, 1);
    EXPECT_EQ(found[2].column, 1);
}

TEST(Cells, ReadsRowAndColumnFromTheirOwnBytes) {
    const auto found = wk3dump::cells(wk3dump::parse_records(bof() + number(0x1234, 0xab, one)));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].row, 0x1234);
    EXPECT_EQ(found[0].column, 0xab);
}

TEST(Cells, LabelTextEndsAtItsNulOrAtTheBodyEnd) {
    const Bytes stopped =
        record(22, address(0, 0) + "'ab" + Bytes(1, '\0') + "cd" + Bytes(1, '\0'));
    const Bytes unterminated = record(22, address(0, 1) + "^xyz");
    const Bytes empty = label(0, 2, '\'', "");
    const auto found =
        wk3dump::cells(wk3dump::parse_records(bof() + stopped + unterminated + empty));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].text, "ab");
    EXPECT_EQ(found[1].prefix, '^');
    EXPECT_EQ(found[1].text, "xyz");
    EXPECT_EQ(found[2].text, "");
}

TEST(Cells, FormulaWithANumberKeepsItsValue) {
    const Bytes formula = record(25, address(3, 0) + one + bytes({0x1f, 0x03}));
    const auto found = wk3dump::cells(wk3dump::parse_records(bof() + formula));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Cell::Kind::number);
    EXPECT_EQ(found[0].number, 1.0);
}

TEST(Cells, OtherRecordsHoldNoCells) {
    const Bytes file = bof() + record(31, Bytes(8, '\0')) + record(19, Bytes(8, '\0')) + eof();
    EXPECT_TRUE(wk3dump::cells(wk3dump::parse_records(file)).empty());
}

struct Malformed {
    const char* what;
    Bytes file;
    std::size_t offset;
};

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.what; }

class MalformedFile : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedFile, IsRefusedAtTheOffsetOfTheBadRecord) {
    const Malformed& c = GetParam();
    try {
        wk3dump::parse_records(c.file);
        FAIL() << "accepted";
    } catch (const wk3dump::FormatError& e) {
        EXPECT_EQ(e.offset, c.offset);
        char offset_text[32];
        std::snprintf(offset_text, sizeof offset_text, "offset 0x%08zx", c.offset);
        EXPECT_NE(std::string(e.what()).find(offset_text), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, MalformedFile,
    testing::Values(
        Malformed{"empty", "", 0}, Malformed{"first record not BOF", number(0, 0, one) + bof(), 0},
        Malformed{"EOF first", eof(), 0}, Malformed{"prefix of one byte", bytes({0}), 0},
        Malformed{"truncated prefix after BOF", bof() + bytes({23, 0}), 30},
        Malformed{"truncated prefix of three bytes", bof() + eof() + bytes({23, 0, 14}), 34},
        Malformed{"truncated BOF body", bof().substr(0, 29), 0},
        Malformed{"truncated body", bof() + number(0, 0, one).substr(0, 10), 30},
        Malformed{"truncated body after good records",
                  tiny_file() + label(2, 0, '\'', "x").substr(0, 7), 85}),
    [](const testing::TestParamInfo<Malformed>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(Cells, BodyTooShortForItsCellIsRefusedAtThatRecord) {
    const struct {
        Bytes record;
    } cases[] = {{record(23, address(0, 0) + bytes({0, 0, 0}))},
                 {record(25, address(0, 0))},
                 {record(22, address(0, 0))},
                 {record(23, bytes({0, 0}))}};
    for (const auto& c : cases) {
        const auto records =
            wk3dump::parse_records(bof() + record(0x1234, Bytes()) + c.record + eof());
        try {
            wk3dump::cells(records);
            ADD_FAILURE() << "accepted type " << records.back().type;
        } catch (const wk3dump::FormatError& e) {
            EXPECT_EQ(e.offset, 34u);
        }
    }
}

TEST(TypeName, NamesTheWrittenTypesAndNumbersTheRest) {
    const std::pair<std::uint16_t, const char*> names[] = {
        {0, "BOF"},           {1, "EOF"},           {3, "SETTINGS3"}, {4, "SETTINGS4"},
        {6, "DEFAULT_WIDTH"}, {7, "COLUMN_WIDTHS"}, {19, "FORMAT"},   {22, "LABEL"},
        {23, "NUMBER"},       {25, "FORMULA"},      {31, "COLUMN"},   {2, "TYPE_2"},
        {24, "TYPE_24"},      {65535, "TYPE_65535"}};
    for (const auto& [type, name] : names) EXPECT_EQ(wk3dump::type_name(type), name) << type;
}

class ReadFile : public testing::Test {
protected:
    wk3test::ScratchDir dir_{"wk3reader_test"};
};

TEST_F(ReadFile, ReadsEveryByteOfTheFile) {
    // Larger than one read chunk, so the records span reads.
    Bytes file = bof();
    for (unsigned row = 0; row < 5000; ++row) file += number(row, 0, one);
    file += eof();
    const auto records = wk3dump::read_file(dir_.write("big.wk3", file));
    ASSERT_EQ(records.size(), 5002u);
    EXPECT_EQ(records.back().offset, file.size() - 4);
    EXPECT_EQ(records[4000].type, 23);
}

TEST_F(ReadFile, UnreadableFileIsNotAFormatError) {
    const std::string missing = (dir_ / "missing.wk3").string();
    for (const std::string& path : {missing, dir_.path().string()}) {
        try {
            wk3dump::read_file(path);
            ADD_FAILURE() << "read " << path;
        } catch (const wk3dump::FormatError&) {
            ADD_FAILURE() << "format error for " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReadFile, MalformedFileGivesAFormatError) {
    EXPECT_THROW(wk3dump::read_file(dir_.write("bad.wk3", bof() + bytes({1}))),
                 wk3dump::FormatError);
}

}  // namespace
