// A running 64-bit checksum of a byte stream, the same however the stream is
// cut into pieces: it tells whether a pass over a file read the bytes of the
// pass before. It guards against change, not against a forger.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wk3export {

class ByteChecksum {
public:
    void add(const char* bytes, std::size_t n);
    std::uint64_t value() const;
    std::uint64_t length() const { return length_; }
    bool operator==(const ByteChecksum& other) const {
        return length_ == other.length_ && value() == other.value();
    }

private:
    static constexpr std::size_t stripe = 32;  // four lanes of eight bytes
    void take(const unsigned char* bytes);

    std::uint64_t lanes_[4] = {0x60EA27EEADC0B5D6u, 0xC2B2AE3D27D4EB4Fu, 0u, 0x61C8864E7A143579u};
    unsigned char held_[stripe] = {};
    std::size_t held_count_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace wk3export
