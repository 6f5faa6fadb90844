#include "tools/wk3export/pipeline/packed_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace wk3export {
namespace {

using standin::Value;

void expect_same(const std::vector<Value>& a, const std::vector<Value>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].is_text, b[k].is_text) << k;
        EXPECT_EQ(a[k].length, b[k].length) << k;
        EXPECT_EQ(a[k].bytes, b[k].bytes) << k;
        if (!a[k].is_text) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[k].num),
                      std::bit_cast<std::uint64_t>(b[k].num))
                << k;
        }
    }
}

// Unpacked, a row is the row that was packed: numbers to the bit (a missing
// value's NaN, minus zero), labels with blanks of their own before the
// padding, an empty label's NUL, labels longer than the padding's groups of
// eight; and into a row that held other values, of another shape.
TEST(PackedRows, UnpackGivesTheRowPacked) {
    const std::vector<std::vector<Value>> rows = {
        {Value::number(1.5), Value::text("ab  ", 12), Value::number(-0.0),
         Value::number(std::numeric_limits<double>::quiet_NaN())},
        {Value::text(std::string(1, '\0') + std::string(19, ' '), 0), Value::text("", 0),
         Value::text(std::string(40, 'x') + std::string(17, ' '), 40), Value::number(7)},
        {},
        {Value::text("   ", 3), Value::text(" lead", 9)},
    };
    PackedRows packed;
    for (int round = 0; round < 2; ++round) {  // a batch reused keeps nothing of the last
        packed.clear();
        for (const auto& row : rows) packed.add(row);
        ASSERT_EQ(packed.size(), rows.size());
        std::vector<Value> out = {Value::text("left over", 30), Value::number(3)};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            packed.unpack(i, out);
            expect_same(out, rows[i]);
        }
    }
}

}  // namespace
}  // namespace wk3export
