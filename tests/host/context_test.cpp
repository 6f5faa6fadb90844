// The context the host hands to the methods, and the driver that ends a
// failed data set the way the host does.
#include <gtest/gtest.h>

#include <cstring>

#include "host/context.h"
#include "host/run_data_set.h"
#include "host_fixture.h"

namespace {

using namespace wk3;
using hosttest::HostTest;

using ContextTest = HostTest;

TEST_F(ContextTest, RecordsSitAtTheHostsOffsets) {
    // Three columns are described but one is left out of the output, so the two counts differ and
    // cannot be mistaken for each other.
    standin::Context ctx(host_, "out/a",
                         {{"A"}, {"NAME", 'C', 12, "$CHAR", 0, 0}, {"DATE", 'N', 8, "DATE9"}});
    const unsigned char* c = ctx.bytes();
    EXPECT_EQ(load_i32(c, layout::context::descriptor_count), 3);
    EXPECT_EQ(load_i32(c, layout::context::output_count), 2);  // NAME is not selected
    EXPECT_EQ(load_i32(c, layout::context::rows_expected), -1);
    EXPECT_EQ(load_ptr(c, layout::context::call_memory), host_.call_memory_table());
    const auto* name = load_ptr<const char>(c, layout::context::name_record);
    // The text begins at byte 4 of the record and is blank-padded to its full width: 5 characters
    // and 251 blanks.
    EXPECT_EQ(std::string(name + 4, 256), "out/a" + std::string(251, ' '));
    // Descriptors are 100 bytes each, so this is the second one, NAME.
    const auto* d = load_ptr<const unsigned char>(c, layout::context::descriptors) + 100;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d), 40), "NAME" + std::string(36, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d) + 58, 12), "$CHAR       ");
    EXPECT_EQ(d[79], 'C');
    EXPECT_EQ(load_i16(d, layout::descriptor::length), 12);
    EXPECT_EQ(load_i16(d, layout::descriptor::selected), 0);
}

TEST_F(ContextTest, RowValuesAndLengthsArePointedToByTheContext) {
    standin::Context ctx(host_, "x", {{"N"}, {"T", 'C', 5}});
    ctx.set_row({standin::Value::number(2.5), standin::Value::text("ab", 5)});
    const unsigned char* c = ctx.bytes();
    // Values are reached through an array of 8-byte pointers and lengths through an array of
    // 4-byte integers, so the second column is at 8 in one and at 4 in the other.
    const void* values = load_ptr(c, layout::context::values);
    const void* lengths = load_ptr(c, layout::context::lengths);
    double v = 0;
    std::memcpy(&v, load_ptr(values, 0), 8);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(std::string(load_ptr<const char>(values, 8), 5), "ab   ");
    EXPECT_EQ(load_i32(lengths, 0), 8);
    EXPECT_EQ(load_i32(lengths, 4), 5);
    // These are the bytes of the double 1.0 in little-endian order. Reading 1.0 back shows that
    // number_value looks at the very storage the methods are given.
    std::memcpy(load_ptr(values, 0), "\0\0\0\0\0\0\xf0\x3f", 8);  // as a method converts in place
    EXPECT_EQ(ctx.number_value(0), 1.0);
}

// Methods that fail at a chosen step and keep a block in the slot meanwhile.
struct Script {
    int fail_at = -1;  // index into the steps: assign 0, open 1, then each io
    int step = 0;
    std::vector<std::int32_t> requests;
};
// Global because the fake methods are plain functions that receive nothing but the context.
Script script;
int dummy_block;

// Counts the call and fails only when its number equals fail_at. The first call fills the control
// block slot, so there is something left to close whichever step fails.
std::int32_t step(void* context) {
    const int n = script.step++;
    if (n == 0) store_ptr(context, layout::context::control_block, &dummy_block);
    return n == script.fail_at ? 0x5555 : 0;
}
std::int32_t fake_assign(void* c) { return step(c); }
std::int32_t fake_open(void* c) { return step(c); }
std::int32_t fake_io(void* c) {
    const std::int32_t request = load_i32(c, layout::context::request);
    script.requests.push_back(request);
    // step has already moved past fail_at once the failing call has returned, so this recognises a
    // close that follows a failure. It returns a different code, which would show if the driver
    // let it replace the first status.
    if (request == layout::request::close && script.step > script.fail_at && script.fail_at >= 0) {
        store_ptr(c, layout::context::control_block, nullptr);
        return 0x7777;  // the close after a failure: ignored
    }
    if (request == layout::request::close) store_ptr(c, layout::context::control_block, nullptr);
    return step(c);
}

TEST_F(ContextTest, DriverStopsAtTheFirstFailureAndClosesWhatIsLeft) {
    const std::vector<std::vector<standin::Value>> rows(2, {standin::Value::number(1)});
    struct Case {
        int fail_at;
        std::int32_t status;
        std::vector<std::int32_t> requests;
    };
    constexpr int row = layout::request::put_row;
    constexpr int end = layout::request::end_of_data;
    constexpr int close = layout::request::close;
    // With two rows the steps are 0 and 1 for assign and open, 2 and 3 for the rows, 4 for the end
    // of data. Failing at 3 therefore stops after the second row, skips the end and goes straight
    // to the close.
    const Case cases[] = {{-1, 0, {row, row, end, close}},
                          {1, 0x5555, {close}},
                          {3, 0x5555, {row, row, close}},
                          {4, 0x5555, {row, row, end, close}}};
    for (const Case& c : cases) {
        script = Script{c.fail_at, 0, {}};
        standin::Context ctx(host_, "x", {{"N"}});
        // The braces list open before assign, but the step numbers follow the order of the calls.
        EXPECT_EQ(standin::run_data_set({fake_open, fake_assign, fake_io}, ctx, rows), c.status);
        EXPECT_EQ(script.requests, c.requests) << c.fail_at;
        // An empty slot after every case, failed or not, shows that the close was reached.
        EXPECT_EQ(ctx.control_block(), nullptr);
    }
}

}  // namespace
