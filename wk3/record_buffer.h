// The buffer every record is built in: one per method call, reused for each
// record, never allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/bytes.h"

namespace wk3 {

constexpr std::size_t record_buffer_size = 2042;
constexpr std::size_t record_prefix_size = 4;
constexpr std::size_t record_max_body = record_buffer_size - record_prefix_size;

namespace record_prefix {
constexpr std::size_t type = 0;
constexpr std::size_t length = 2;
}  // namespace record_prefix

struct record_buffer {
    unsigned char bytes[record_buffer_size];

    // Starts a record of the given type and body length. Only the bytes the
    // record occupies and the one after it are cleared: nothing beyond them is
    // ever written to the file or read by a builder, so the file is the same
    // as with the whole buffer cleared, and a text ending the body still finds
    // its terminating zero.
    unsigned char* begin(std::uint16_t type, std::size_t body_length) {
        std::size_t used = record_prefix_size + body_length + 1;
        clear(used < record_buffer_size ? used : record_buffer_size);
        store_u16(bytes, record_prefix::type, type);
        set_body_length(body_length);
        return body();
    }

    // For a record whose length is known only once its body is built; the
    // body must lie inside what begin cleared.
    void set_body_length(std::size_t body_length) {
        store_u16(bytes, record_prefix::length, static_cast<std::uint16_t>(body_length));
    }

    unsigned char* body() { return bytes + record_prefix_size; }

    // The first n bytes zeroed eight at a time: one fill of a length known
    // only here is made a string instruction, whose start-up costs more than
    // a record of a few dozen bytes.
    void clear(std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) store_u64(bytes, i, 0);
        for (; i < n; ++i) bytes[i] = 0;
    }
    const unsigned char* record() const { return bytes; }
};

}  // namespace wk3
