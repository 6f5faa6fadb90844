// Starting a record in a buffer that earlier, longer records have used gives
// the bytes of a record built in a wholly cleared buffer.
#include "wk3/record_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds records in a wk3::record_buffer and compares their bytes. begin writes the type and
// length and returns a cleared body to fill, so a short record shows nothing of a longer one
// before it; record_bytes cuts the buffer at the length stored in its header.
std::string record_bytes(const wk3::record_buffer& b) {
    std::size_t length = b.bytes[2] | b.bytes[3] << 8;
    return {reinterpret_cast<const char*>(b.bytes), 4 + length};
}

// Leaves the four address bytes and the closing zero unset, so the result relies on begin clearing
// the body. "AB" needs 4 + 1 + 2 + 1 = 8 bytes.
void build_label(wk3::record_buffer& b, const std::string& text) {
    unsigned char* body = b.begin(22, text.size() + 6);
    body[4] = '\'';
    std::memcpy(body + 5, text.data(), text.size());
}

TEST(record_buffer, ReusedBufferGivesTheSameRecordAsAClearedOne) {
    wk3::record_buffer cleared;
    std::memset(cleared.bytes, 0, sizeof cleared.bytes);
    build_label(cleared, "AB");

    wk3::record_buffer used;
    // Filling with 0xEE exposes bytes that begin fails to clear; zeros would hide them.
    std::memset(used.bytes, 0xEE, sizeof used.bytes);
    build_label(used, std::string(300, 'X'));
    build_label(used, "AB");
    EXPECT_EQ(record_bytes(used), record_bytes(cleared));
    EXPECT_EQ(record_bytes(used), std::string("\x16\x00\x08\x00\x00\x00\x00\x00'AB\x00", 12));
}

TEST(record_buffer, LargestBodyFitsAndEmptyBodyIsFourBytes) {
    wk3::record_buffer b;
    std::memset(b.bytes, 0xEE, sizeof b.bytes);
    b.begin(7, wk3::record_max_body);
    EXPECT_EQ(record_bytes(b), std::string("\x07\x00\xF6\x07", 4) + std::string(2038, '\0'));
    b.begin(1, 0);
    EXPECT_EQ(record_bytes(b), std::string("\x01\x00\x00\x00", 4));
}

}  // namespace
