#include "tools/wk3export/input/byte_checksum.h"

#include <cstring>

namespace wk3export {
namespace {

// Odd 64-bit primes: a multiplication by one loses no bit of a lane.
constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9u;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// A bijection of the lane for any word, so a changed word always changes it.
inline std::uint64_t round(std::uint64_t lane, std::uint64_t word) {
    return rotl(lane + word * prime2, 31) * prime1;
}

inline std::uint64_t word_at(const unsigned char* bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);  // the machine's order: both passes run on it
    return w;
}

}  // namespace

void ByteChecksum::take(const unsigned char* bytes) {
    for (int k = 0; k < 4; ++k) lanes_[k] = round(lanes_[k], word_at(bytes + 8 * k));
}

void ByteChecksum::add(const char* bytes, std::size_t n) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    length_ += n;
    if (held_count_ > 0) {
        const std::size_t fill = n < stripe - held_count_ ? n : stripe - held_count_;
        std::memcpy(held_ + held_count_, in, fill);
        held_count_ += fill;
        in += fill;
        n -= fill;
        if (held_count_ < stripe) return;
        take(held_);
        held_count_ = 0;
    }
    // The lanes in locals across the stripes, not stored back after each.
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; n >= stripe; in += stripe, n -= stripe) {
        a = round(a, word_at(in));
        b = round(b, word_at(in + 8));
        c = round(c, word_at(in + 16));
        d = round(d, word_at(in + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
    std::memcpy(held_, in, n);
    held_count_ = n;
}

std::uint64_t ByteChecksum::value() const {
    std::uint64_t h =
        rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    h ^= length_ * prime3;
    for (std::size_t i = 0; i < held_count_; ++i) h = rotl(h ^ (held_[i] * prime3), 11) * prime1;
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    return h;
}

}  // namespace wk3export
