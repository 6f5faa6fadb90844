// What the linked engine writes through the host stand-in, read back by the
// reader: the record listing decodes every record and the cells are the values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/reading/cell_grid.h"
#include "core/reading/record_listing.h"
#include "core/reading/wk3_reader.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "host/context.h"
#include "host/host.h"
#include "host/run_data_set.h"
#include "tests/support/scratch_dir.h"

extern "C" const void* mcn_main(const void* vector, void* unused) noexcept;

namespace {

using standin::Value;

class EngineRoundTrip : public testing::Test {
protected:
    void SetUp() override { mcn_main(host_.vector(), nullptr); }
    void TearDown() override { wk3::host_vector = nullptr; }

    std::vector<wk3dump::Record> write(const std::vector<standin::Column>& columns,
                                       const std::vector<std::vector<Value>>& rows, bool header) {
        standin::Context context(host_, (dir_ / "people").string(), columns);
        context.set_header_row(header);
        context.set_rows_expected(static_cast<std::int32_t>(rows.size()));
        const standin::Methods methods{wk3::wk3_open, wk3::wk3_assign, wk3::wk3_io};
        EXPECT_EQ(standin::run_data_set(methods, context, rows), 0);
        return wk3dump::read_file((dir_ / "people.WK3").string());
    }

    standin::Host host_;
    wk3test::ScratchDir dir_{"wk3dump"};
};

TEST_F(EngineRoundTrip, CellsReadBackAsWritten) {
    const std::vector<standin::Column> columns = {{.name = "AGE"},
                                                  {.name = "NAME", .type = 'C', .length = 10},
                                                  {.name = "BORN", .format = "DATE"},
                                                  {.name = "SCORE"}};
    const double missing = std::numeric_limits<double>::quiet_NaN();
    const auto records = write(
        columns,
        {{Value::number(42), Value::text("Smith, J", 10), Value::number(0), Value::number(missing)},
         {Value::number(-2.5), Value::text("Zoe", 10), Value::number(-21914), Value::number(0.1)}},
        true);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(wk3dump::record_line(records.front()),
              "00000000 BOF 26 last_row=2 last_column=3 byte16=1");
    EXPECT_EQ(wk3dump::type_name(records.back().type), "EOF");
    for (const auto& record : records) EXPECT_NO_THROW(wk3dump::record_line(record));

    const auto cells = wk3dump::cells(records);
    EXPECT_EQ(wk3dump::cell_grid_csv(cells),
              "AGE,NAME,BORN,SCORE\n"
              "42,\"Smith, J  \",21916,#N/A\n"
              "-2.5,Zoe       ,1,0.1\n");
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells[0].prefix, '"');  // a numeric column's name
    EXPECT_EQ(cells[1].prefix, '\'');
}

TEST_F(EngineRoundTrip, EveryDoubleReadsBackBitForBit) {
    const double values[] = {1.0,
                             -2.5,
                             21916.5,
                             1.0 / 3,
                             -0.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min() * 12345,
                             6.02214076e23,
                             -1e-300};
    std::vector<std::vector<Value>> rows;
    for (double v : values) rows.push_back({Value::number(v)});
    const auto cells = wk3dump::cells(write({{.name = "X"}}, rows, false));
    ASSERT_EQ(cells.size(), std::size(values));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Negative zero is written as zero.
        const double want = values[i] == 0 ? 0.0 : values[i];
        EXPECT_EQ(std::signbit(cells[i].number), std::signbit(want)) << values[i];
        EXPECT_EQ(cells[i].number, want) << values[i];
        EXPECT_EQ(cells[i].row, i);
    }
}

}  // namespace
