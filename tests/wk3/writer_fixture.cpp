#include "tests/wk3/writer_fixture.h"

#include <cstring>

#include "core/reading/wk3_reader.h"
#include "destination/control_block.h"
#include "engine/host_calls.h"
#include "engine/methods.h"

namespace wk3test {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string u16(unsigned v) {
    // The low byte comes first: 0x1234 gives 34 12. Bits above the sixteenth are dropped.
    return bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF)});
}

std::string row_format_body(unsigned r) {
    // Holds the row number and the number less one: row 2 gives 0 2 2 0 0 0 1 0. r must be at
    // least 1, or r - 1 wraps.
    return bytes({0, 2}) + u16(r) + bytes({0, 0}) + u16(r - 1);
}

std::vector<RecordView> split_records(const std::string& data, std::size_t offset) {
    std::vector<RecordView> out;
    try {
        for (const wk3dump::Record& r : wk3dump::split_records(data, offset))
            out.push_back({r.type, std::string(r.body.begin(), r.body.end())});
    } catch (const wk3dump::FormatError& e) {
        // Not fatal: the caller still gets a vector, perhaps an empty one.
        ADD_FAILURE() << "bytes do not divide into records: " << e.what();
    }
    return out;
}

std::int32_t assign_out(void* context) {
    if (std::int32_t s = wk3::wk3_ctl_create(context)) return s;
    // The fileref is eight bytes padded with blanks; the count of 8 leaves out the literal's
    // terminating null.
    std::memcpy(wk3::wk3_ctl_of(context)->fileref, "OUT     ", 8);
    return 0;
}

standin::Methods engine_methods() { return {&wk3::wk3_open, &assign_out, &wk3::wk3_io}; }

Writer::Writer() {
    if (host_.assign_fileref("OUT", target().string()) != 0) ADD_FAILURE() << "fileref OUT";
}

Writer::~Writer() = default;

standin::Context& Writer::make(const std::vector<standin::Column>& columns) {
    context_ = std::make_unique<standin::Context>(host_, "OUT", columns);
    // Set for every new context; a test that needs another count sets it after make().
    context_->set_rows_expected(-1);
    return *context_;
}

std::int32_t Writer::open() {
    if (std::int32_t s = assign_out(context_->get())) return s;
    return wk3::wk3_open(context_->get());
}

std::int32_t Writer::request(std::int32_t code) {
    context_->set_request(code);
    return wk3::wk3_io(context_->get());
}

std::int32_t Writer::put_row(const std::vector<standin::Value>& values) {
    // The row must be in the context before the request, since wk3_io is handed nothing else.
    context_->set_row(values);
    return request(code::put_row);
}

std::int32_t Writer::run(const std::vector<std::vector<standin::Value>>& rows) {
    return standin::run_data_set(engine_methods(), *context_, rows);
}

std::string Writer::written() const { return host_.read_text_of(standin::Service::file_write); }

std::vector<RecordView> Writer::records_after(std::size_t header_bytes) const {
    // The offset goes along so that the reader knows the records start past the header, not at the
    // file's beginning.
    return split_records(written().substr(header_bytes), header_bytes);
}

void Writer::expect_released() {
    // Both memory counts must be back at zero use, and the control block gone from the context.
    EXPECT_EQ(context_->control_block(), nullptr);
    EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
    EXPECT_EQ(host_.wide_memory_use(), standin::MemoryUse{});
}

}  // namespace wk3test
