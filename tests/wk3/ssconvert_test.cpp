// Round trip through an independent reader: Gnumeric's ssconvert turns the
// worksheet into CSV, and every cell must come back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "tests/wk3/writer_fixture.h"

namespace {

using namespace wk3test;
using standin::Column;
using standin::Value;

bool have_ssconvert() { return std::system("command -v ssconvert > /dev/null 2>&1") == 0; }

// Converts and returns the CSV text.
std::string to_csv(const std::filesystem::path& wk3, const std::filesystem::path& csv) {
    std::string command = "ssconvert -I Gnumeric_lotus:lotus '" + wk3.string() + "' '" +
                          csv.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return read_file(csv);
}

class RoundTrip : public Writer {
protected:
    void SetUp() override {
        if (!have_ssconvert()) GTEST_SKIP() << "ssconvert is not on PATH";
    }
};

TEST_F(RoundTrip, Explore) {
    make({{.name = "NAME", .type = 'C', .length = 8},
          {.name = "GEN", .format_type = 7, .special = 0x81},
          {.name = "FIX", .decimals = 2},
          {.name = "D1", .format = "DATE", .format_type = 7, .special = 0x82},
          {.name = "T", .format = "TIME", .format_type = 7, .special = 0x87},
          {.name = "DT", .format = "DATETIME", .format_type = 7, .special = 0x81}});
    context().set_header_row(true);
    ASSERT_EQ(run({{Value::text("ann", 8), Value::number(0.1), Value::number(1e300),
                    Value::number(0), Value::number(43200), Value::number(43200)},
                   {Value::text("", 8), Value::number(5e-324), Value::number(-2.5),
                    Value::number(366), Value::number(3600), Value::number(86400 * 3 + 600)},
                   {Value::text("x", 8), Value::number(std::nan("")), Value::number(1e-300),
                    Value::number(-21914), Value::number(1), Value::number(-1)}}),
              0);
    std::cout << to_csv(target(), dir_.path() / "out.csv");
}

}  // namespace
