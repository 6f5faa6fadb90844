// End of data, close, and the request codes of wk3_io in every state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "tests/wk3/writer_fixture.h"
#include "wk3/record_types.h"

namespace {

using namespace wk3test;
using standin::Service;
using standin::Value;
namespace record = wk3::record;

// The fixture adds typed access to the control block, so tests can set or read its fields between
// requests. The pointer is fetched from the context on each call and must not be kept across a
// close, which releases the block.
class EndTest : public Writer {
protected:
    wk3::wk3_ctl* block() { return static_cast<wk3::wk3_ctl*>(context().control_block()); }
};

// One end-of-data case: the context's settings at open, the row count then planted in the block,
// and the number of row format records that must come out.
struct LateRowsCase {
    std::int32_t rows_expected;
    bool header_row;
    std::uint32_t row_cap;
    std::int32_t rows_put;
    unsigned formatted;  // row format records for rows 1..formatted at end of data
};

class LateRowFormats : public EndTest, public ::testing::WithParamInterface<LateRowsCase> {};

// End of data writes the row formats only when the row count was not announced at open. The
// expected number then follows from the rows put, the row cap and the header row.
TEST_P(LateRowFormats, WrittenFromTheRowsPutWhenNotAnnounced) {
    const LateRowsCase& c = GetParam();
    make({{.name = "A"}});
    context().set_rows_expected(c.rows_expected);
    context().set_header_row(c.header_row);
    context().set_row_cap(c.row_cap);
    ASSERT_EQ(open(), 0);
    // The counter is planted instead of putting rows, which gives a case of 8192 rows without
    // writing them and leaves no cell records to sort out. Here the end request works from this
    // counter alone.
    block()->rows_written = c.rows_put;
    // Open has already written the header records, so the output is cut at this size and only what
    // the end request adds is split.
    std::size_t before = written().size();
    ASSERT_EQ(request(code::end_of_data), 0);
    auto records = split_records(written().substr(before));
    // The extra record is the EOF, which is written even when no row gets a format record.
    ASSERT_EQ(records.size(), c.formatted + 1);
    for (unsigned r = 1; r <= c.formatted; ++r) {
        ASSERT_EQ(records[r - 1].type, record::format);
        ASSERT_EQ(hex(records[r - 1].body), hex(row_format_body(r)));
    }
    EXPECT_EQ(records.back().type, record::eof);
    EXPECT_TRUE(records.back().body.empty());
    ASSERT_EQ(request(code::close), 0);
}

// A count of 0 or more is announced, so nothing is written late, even for {0, false, 0, 5, 0},
// where five rows follow. Both -1 and -2 mean not announced. Without a header row the first data
// row is row 0, so the last row is one less than the count: 500 rows under a cap of 100 give
// min(500, 100) - 1 = 99 records, and with a header row 100. The caps 32768 and 0x18000 both have
// the low 16 bits 0x8000, which is -32768 as a signed number, so no row is left.
INSTANTIATE_TEST_SUITE_P(
    Table, LateRowFormats,
    ::testing::Values(LateRowsCase{3, true, 0, 3, 0}, LateRowsCase{0, false, 0, 5, 0},
                      LateRowsCase{-1, false, 0, 0, 0}, LateRowsCase{-1, false, 0, 1, 0},
                      LateRowsCase{-1, true, 0, 1, 1}, LateRowsCase{-1, false, 0, 8192, 8191},
                      LateRowsCase{-1, true, 0, 8191, 8191}, LateRowsCase{-1, false, 100, 500, 99},
                      LateRowsCase{-1, true, 100, 500, 100}, LateRowsCase{-1, false, 32768, 500, 0},
                      LateRowsCase{-1, true, 0x18000, 500, 0}, LateRowsCase{-2, true, 0, 2, 2}));

// The order matters: the scratch buffer must exist before the prepare step and be freed only after
// the complete step, with the EOF record written between the two.
TEST_F(EndTest, EofLiesBetweenTheTwoEndOperations) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    // Clearing the log after open makes the list below start with the first host call of the end
    // request.
    host_.clear_calls();
    ASSERT_EQ(request(code::end_of_data), 0);
    std::vector<Service> order;
    for (const auto& call : host_.calls()) order.push_back(call.service);
    EXPECT_EQ(order, (std::vector<Service>{Service::fileref_info, Service::wide_alloc,
                                           Service::file_end_prepare, Service::file_write,
                                           Service::file_end_complete, Service::wide_free}));
    EXPECT_EQ(host_.calls_of(Service::fileref_info)[0].number, 32);
    EXPECT_EQ(host_.calls_of(Service::fileref_info)[0].text, "");    // by the handle, not a name
    EXPECT_EQ(host_.calls_of(Service::wide_alloc)[0].number, 4096);  // the stand-in's size
    // These four bytes are the whole EOF record, since its body is empty.
    EXPECT_EQ(hex(host_.calls_of(Service::file_write)[0].text), hex(bytes({1, 0, 0, 0})));
    // The scratch memory is already returned when the end request finishes, and does not wait for
    // close.
    EXPECT_EQ(host_.wide_memory_use(), standin::MemoryUse{});
    ASSERT_EQ(request(code::close), 0);
    // The tail is read from disk after close, which shows that close itself appends nothing behind
    // the EOF record.
    EXPECT_EQ(hex(read_file(target()).substr(read_file(target()).size() - 4)),
              hex(bytes({1, 0, 0, 0})));
    expect_released();
    EXPECT_TRUE(host_.fileref_assigned("OUT"));  // a user's fileref stays
}

// After the closing records only close is left: no cell after EOF, no second EOF.
TEST_F(EndTest, AfterEndOfDataRowsAndASecondEndAreRefused) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(put_row({Value::number(1)}), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    // This copy of the output is the yardstick for the file on disk at the end of the test.
    const std::string finished = written();
    host_.clear_calls();
    EXPECT_EQ(put_row({Value::number(2)}), wk3::status::bad_state);
    EXPECT_EQ(request(code::end_of_data), wk3::status::bad_state);
    // The refusal comes before any host call, so neither request reaches the file.
    EXPECT_TRUE(host_.calls().empty());
    // Unlike a failed write, a refused request leaves the block in place, and close still needs
    // it.
    ASSERT_NE(block(), nullptr);
    // The refused row is not counted either.
    EXPECT_EQ(block()->rows_written, 1);
    ASSERT_EQ(request(code::close), 0);
    expect_released();
    EXPECT_EQ(hex(read_file(target())), hex(finished));
}

// The scratch size is the host's; for none, nothing is allocated and the end
// operations get no buffer, also from a host that gives no block for 0 bytes.
TEST_F(EndTest, ScratchSizeOfNoneLendsNoBuffer) {
    for (std::int32_t size : {0, -1}) {
        SCOPED_TRACE(size);
        host_.set_scratch_size(size);
        // With this switch an allocation of 0 bytes fails, so code that asked for an empty buffer
        // instead of skipping the allocation would make the end request fail.
        host_.refuse_empty_allocations(true);
        host_.assign_fileref("OUT", target().string());
        make({{.name = "A"}});
        ASSERT_EQ(open(), 0);
        ASSERT_EQ(put_row({Value::number(1)}), 0);
        host_.clear_calls();
        ASSERT_EQ(request(code::end_of_data), 0);
        std::vector<Service> order;
        for (const auto& call : host_.calls()) order.push_back(call.service);
        // Compared with the usual order, both wide_alloc and wide_free are gone, while the two end
        // operations still surround the EOF write.
        EXPECT_EQ(order, (std::vector<Service>{Service::fileref_info, Service::file_end_prepare,
                                               Service::file_write, Service::file_end_complete}));
        ASSERT_EQ(request(code::close), 0);
        expect_released();
        EXPECT_EQ(hex(read_file(target()).substr(read_file(target()).size() - 4)),
                  hex(bytes({1, 0, 0, 0})));
    }
}

// A host that fills 1 KiB of the information record harms nothing.
TEST_F(EndTest, InformationRecordOfAKibibyte) {
    host_.set_info_fill(1024);
    make({{.name = "A"}});
    // With a physical name the engine makes a fileref of its own, so this run also passes through
    // the deassignment at close.
    context().set_physical_name((dir_.path() / "wide.wk3").string());
    ASSERT_EQ(wk3::wk3_assign(context().get()), 0);
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    ASSERT_EQ(put_row({Value::number(1)}), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    ASSERT_EQ(request(code::close), 0);
    expect_released();
    EXPECT_EQ(host_.assigned_filerefs(), std::vector<std::string>{"OUT"});
    // The file on disk must match the bytes handed to the write calls, so the oversized
    // information record has not disturbed the output.
    EXPECT_EQ(read_file(dir_.path() / "wide.wk3"), written());
}

// Once a block exists, end of data without an open file succeeds and does nothing, and close only
// releases the block. Without a block the same requests are refused.
TEST_F(EndTest, BeforeOpenEndOfDataAndCloseDoNoFileWork) {
    make({{.name = "A"}});
    ASSERT_EQ(assign_out(context().get()), 0);
    EXPECT_EQ(request(code::end_of_data), 0);
    EXPECT_EQ(request(code::close), 0);
    EXPECT_EQ(host_.call_count(Service::file_write), 0);
    EXPECT_EQ(host_.call_count(Service::file_close), 0);
    EXPECT_EQ(host_.call_count(Service::fileref_clear), 0);
    expect_released();
    EXPECT_FALSE(std::filesystem::exists(target()));
}

// The fileref name the close request finds, and whether it deassigns it.
class CloseFileref : public EndTest, public ::testing::WithParamInterface<bool> {};

// The fileref name is planted in the block before open, in one case made by the host and in the
// other the user's OUT. Close must tell them apart by the prefix "#LN" and deassign only the
// first.
TEST_P(CloseFileref, OnlyTheEnginesOwnFilerefIsDeassigned) {
    bool own = GetParam();
    make({{.name = "A"}});
    // Creating the block by hand skips wk3_assign, so the test decides which name open and close
    // find.
    ASSERT_EQ(wk3::wk3_ctl_create(context().get()), 0);
    char* fileref = block()->fileref;
    std::string other = (dir_.path() / "own.wk3").string();
    if (own) {
        // A field of zeros lets the host choose the name, which it writes back into the block. The
        // check below confirms that it starts with "#LN".
        std::memset(fileref, 0, 8);
        auto length = static_cast<std::int32_t>(other.size());
        ASSERT_EQ(wk3::host_fileref_assign(fileref, other.data(), length), 0);
        ASSERT_EQ(std::string(fileref, 3), "#LN");
    } else {
        // Fileref names fill eight characters, padded with blanks and without a terminating NUL.
        std::memcpy(fileref, "OUT     ", 8);
    }
    std::string name = std::string(fileref, 8);
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    host_.clear_calls();
    ASSERT_EQ(request(code::close), 0);
    expect_released();
    std::vector<Service> order;
    for (const auto& call : host_.calls()) order.push_back(call.service);
    // The file is closed before its fileref is deassigned. The block is freed last because the
    // name that is compared and cleared lies inside it.
    std::vector<Service> expected{Service::file_close, Service::text_equal};
    if (own) expected.push_back(Service::fileref_clear);
    expected.insert(expected.end(), {Service::call_free, Service::call_free});  // kinds, block
    EXPECT_EQ(order, expected);
    auto compared = host_.calls_of(Service::text_equal);
    ASSERT_EQ(compared.size(), 1u);
    // Only three characters are compared, so whatever the host appends to the prefix plays no
    // part.
    EXPECT_EQ(compared[0].number, 3);
    EXPECT_EQ(compared[0].text2, "#LN");
    auto cleared = host_.calls_of(Service::fileref_clear);
    EXPECT_EQ(cleared.size(), own ? 1u : 0u);
    EXPECT_TRUE(host_.fileref_assigned("OUT"));
    // Deassigning the fileref ends the name only; the finished file stays on disk in both cases.
    EXPECT_TRUE(std::filesystem::exists(own ? std::filesystem::path(other) : target()));
    if (own) {
        EXPECT_EQ(host_.assigned_filerefs(), std::vector<std::string>{"OUT"});
    }
}

INSTANTIATE_TEST_SUITE_P(Own, CloseFileref, ::testing::Bool());

// The engine knows the fileref it made itself, also when the host's comparison
// with "#LN" fails: close ends it all the same.
TEST_F(EndTest, CloseEndsTheEnginesFilerefWhenTheComparisonFails) {
    make({{.name = "A"}});
    context().set_physical_name((dir_.path() / "made.wk3").string());
    ASSERT_EQ(wk3::wk3_assign(context().get()), 0);
    ASSERT_EQ(wk3::wk3_open(context().get()), 0);
    ASSERT_EQ(request(code::end_of_data), 0);
    host_.fail_call(Service::text_equal, 1);
    EXPECT_EQ(request(code::close), 0);
    expect_released();
    // Only the user's fileref is left, so the engine's own was cleared without help from the
    // failed comparison.
    EXPECT_EQ(host_.assigned_filerefs(), std::vector<std::string>{"OUT"});
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "made.wk3"));
}

// Eight blanks and eight NULs both count as no name. Close then neither compares nor clears, and
// still releases the block.
TEST_F(EndTest, BlankFilerefIsNotLookedAt) {
    make({{.name = "A"}});
    ASSERT_EQ(wk3::wk3_ctl_create(context().get()), 0);
    for (const char* name : {"        ", "\0\0\0\0\0\0\0\0"}) {
        // Close in the previous pass released the block, so each pass needs a new one.
        ASSERT_EQ(wk3::wk3_ctl_create(context().get()), 0);
        // The copy goes by length because the second name consists of NULs, at which a string copy
        // would stop at once.
        std::memcpy(block()->fileref, name, 8);
        host_.clear_calls();
        EXPECT_EQ(request(code::close), 0);
        EXPECT_EQ(host_.call_count(Service::text_equal), 0);
        EXPECT_EQ(host_.call_count(Service::fileref_clear), 0);
        expect_released();
    }
}

// One code has a fixed refusal status, while codes without a meaning return 0. Neither kind calls
// the host or disturbs the open output, as the row put afterwards shows.
TEST_F(EndTest, RequestCodesWithABlock) {
    make({{.name = "A"}});
    ASSERT_EQ(open(), 0);
    host_.clear_calls();
    EXPECT_EQ(request(code::refused), static_cast<std::int32_t>(0x8002a869u));
    for (std::int32_t code : {4, 5, -1, 1000}) EXPECT_EQ(request(code), 0) << code;
    EXPECT_TRUE(host_.calls().empty());
    EXPECT_NE(context().control_block(), nullptr);
    ASSERT_EQ(put_row({Value::number(1)}), 0);  // nothing was disturbed
    EXPECT_EQ(request(code::close), 0);
}

// The status tells two states apart: 0x80000000 before there was a block, and bad_state once close
// has released it. The context therefore remembers that it was closed.
TEST_F(EndTest, EveryRequestWithoutABlockIsRefused) {
    make({{.name = "A"}});
    for (std::int32_t code : {0, 1, 2, 3, 4, -1}) {
        EXPECT_EQ(request(code), static_cast<std::int32_t>(0x80000000u)) << code;
    }
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(request(code::close), 0);
    for (std::int32_t code : {0, 1, 2, 3, 4, -1}) {
        EXPECT_EQ(request(code), wk3::status::bad_state) << "after close " << code;
    }
    // The second close was refused before it reached the host, so the file was closed once.
    EXPECT_TRUE(host_.calls_of(Service::file_close).size() == 1);
}

}  // namespace
