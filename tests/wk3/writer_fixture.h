// Drives the engine's open and request methods against the host stand-in,
// writing to a temporary directory, and reads back what reached the file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/host_layout.h"
#include "host/context.h"
#include "host/host.h"
#include "host/run_data_set.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/service_vector_test.h"

namespace wk3test {

// The io method's request codes, as the tests send them.
namespace code = wk3::layout::request;

// Bytes from a list of values 0-255.
std::string bytes(std::initializer_list<int> values);
// The little-endian bytes of v.
std::string u16(unsigned v);
// Body of the row format record of worksheet row r.
std::string row_format_body(unsigned r);

struct RecordView {
    unsigned type;
    std::string body;
};
// Splits a byte string that starts at `offset` of the file into records;
// fails the test when it does not divide.
std::vector<RecordView> split_records(const std::string& data, std::size_t offset = 0);

// Takes the place of name resolution: the block exists and names fileref OUT.
std::int32_t assign_out(void* context);
standin::Methods engine_methods();

class Writer : public ServiceVectorTest<> {
protected:
    Writer();
    ~Writer() override;

    std::filesystem::path target() const { return dir_.path() / "out.wk3"; }
    standin::Context& make(const std::vector<standin::Column>& columns);
    standin::Context& context() { return *context_; }
    // assign_out, then wk3_open.
    std::int32_t open();
    std::int32_t request(std::int32_t code);
    std::int32_t put_row(const std::vector<standin::Value>& values);
    std::int32_t run(const std::vector<std::vector<standin::Value>>& rows);
    // Every byte the engine handed to the host's write entries, in order.
    std::string written() const;
    std::vector<RecordView> written_records() const { return split_records(written()); }
    // The records of the cells written since open (after the header).
    std::vector<RecordView> records_after(std::size_t header_bytes) const;
    void expect_released();

    ScratchDir dir_{"wk3writer"};
    std::unique_ptr<standin::Context> context_;
};

}  // namespace wk3test
