// One small data set end to end: every byte of the file, through either of
// the output handle's write paths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/wk3/writer_fixture.h"

namespace {

using namespace wk3test;
using standin::Service;
using standin::Value;

const std::string expected_file =
    // BOF: last row 2, last column 2, no DBCS
    bytes({0x00, 0x00, 0x1A, 0x00, 0x00, 0x10, 0x04, 0x00, 0, 0, 0, 0, 0x02, 0x00, 0x00,
           0x02, 0,    0,    0,    0,    0x01, 0x02, 0,    0, 0, 0, 0, 0,    0,    0}) +
    // per-column records
    bytes({0x1F, 0x00, 0x08, 0x00, 0, 0, 1, 0, 0, 0, 0x02, 0x00}) +
    bytes({0x1F, 0x00, 0x08, 0x00, 0, 1, 1, 0, 0, 0, 0x02, 0x00}) +
    bytes({0x1F, 0x00, 0x08, 0x00, 0, 2, 1, 0, 0, 0, 0x02, 0x00}) +
    // record 3, record 4
    bytes({0x03, 0x00, 0x06, 0x00, 1, 0, 0, 0, 1, 0}) +
    bytes({0x04, 0x00, 0x1C, 0x00, 1, 1, 1, 0, 0, 0, 0, 0x19, 0x50, 4, 4, 0,
           0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0}) +
    // default width 9, then the widths of the three columns of length 8
    bytes({0x06, 0x00, 0x05, 0x00, 0, 0, 0, 0, 9}) +
    bytes({0x07, 0x00, 0x0A, 0x00, 0, 0, 0, 0, 0, 8, 1, 8, 2, 8}) +
    // format defaults; column formats 0x82 x2, 0x72
    bytes({0x13, 0x00, 0x0C, 0x00, 0, 1, 0, 0, 0x71, 0, 0, 0, 0x27, 0, 0, 0}) +
    bytes({0x13, 0x00, 0x0D, 0x00, 0, 0, 0, 0, 0x82, 0, 0, 0x80, 1, 0x72, 0, 0, 0}) +
    // row format records for rows 1 and 2
    bytes({0x13, 0x00, 0x08, 0x00, 0, 2, 1, 0, 0, 0, 0, 0}) +
    bytes({0x13, 0x00, 0x08, 0x00, 0, 2, 2, 0, 0, 0, 1, 0}) +
    // header row
    bytes({0x16, 0x00, 0x0A, 0x00, 0, 0, 0, 0, 0x27, 'N', 'A', 'M', 'E', 0}) +
    bytes({0x16, 0x00, 0x09, 0x00, 0, 0, 0, 1, 0x22, 'A', 'G', 'E', 0}) +
    bytes({0x16, 0x00, 0x0A, 0x00, 0, 0, 0, 2, 0x22, 'B', 'O', 'R', 'N', 0}) +
    // row 1: "ANN", 31, 1 January 1960
    bytes({0x16, 0x00, 0x0E, 0x00, 1, 0, 0, 0, 0x27, 'A', 'N', 'N', ' ', ' ', ' ', ' ', ' ', 0}) +
    bytes({0x17, 0x00, 0x0E, 0x00, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x03, 0x40}) +
    bytes({0x17, 0x00, 0x0E, 0x00, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x38, 0xAB, 0x0D, 0x40}) +
    // row 2: "BO", missing, 1 January 1961
    bytes({0x16, 0x00, 0x0E, 0x00, 2, 0, 0, 0, 0x27, 'B', 'O', ' ', ' ', ' ', ' ', ' ', ' ', 0}) +
    bytes({0x19, 0x00, 0x10, 0x00, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xFF, 0xFF, 0x1F, 0x03}) +
    bytes({0x17, 0x00, 0x0E, 0x00, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x14, 0xAE, 0x0D, 0x40}) +
    // EOF
    bytes({0x01, 0x00, 0x00, 0x00});

class WholeFile : public Writer, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeFile, EveryByte) {
    host_.use_own_write_table(GetParam());
    make({{.name = "NAME", .type = 'C', .length = 8, .decimals = 2},
          {.name = "AGE", .decimals = 2},
          {.name = "BORN", .format = "DATE", .format_type = 7, .special = 0x82}});
    context().set_header_row(true);
    context().set_rows_expected(2);
    ASSERT_EQ(run({{Value::text("ANN", 8), Value::number(31), Value::number(0)},
                   {Value::text("BO", 8), Value::number(std::nan("")), Value::number(366)}}),
              0);
    EXPECT_EQ(hex(read_file(target())), hex(expected_file));
    for (const auto& write : host_.calls_of(Service::file_write)) {
        EXPECT_EQ(write.text2, GetParam() ? "own" : "operations");
    }
    // One write per record.
    EXPECT_EQ(host_.call_count(Service::file_write), 22);
    expect_released();
}

INSTANTIATE_TEST_SUITE_P(WritePath, WholeFile, ::testing::Bool());

}  // namespace
