// Finding the first of a few byte values, eight bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wk3export {

// The first place in p[0, n) holding one of the four bytes, or n.
class ByteScan {
public:
    ByteScan(char a, char b, char c, char d) : a_(a), b_(b), c_(c), d_(d) {}

    std::size_t find(const char* p, std::size_t n) const {
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= n; i += 8) {
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                // The lowest marked byte of each term is the first match of its byte.
                const std::uint64_t m = zero_bytes(w ^ spread(a_)) | zero_bytes(w ^ spread(b_)) |
                                        zero_bytes(w ^ spread(c_)) | zero_bytes(w ^ spread(d_));
                if (m) return i + static_cast<std::size_t>(std::countr_zero(m)) / 8;
            }
        }
        for (; i < n; ++i)
            if (p[i] == a_ || p[i] == b_ || p[i] == c_ || p[i] == d_) return i;
        return n;
    }

private:
    static constexpr std::uint64_t ones = 0x0101010101010101u;
    static std::uint64_t spread(char c) { return ones * static_cast<unsigned char>(c); }
    static std::uint64_t zero_bytes(std::uint64_t x) { return (x - ones) & ~x & (ones << 7); }

    char a_, b_, c_, d_;
};

// The first place in p[0, n) holding a byte of 0x80 or above, or n.
inline std::size_t first_non_ascii(const char* p, std::size_t n) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (const std::uint64_t high = w & 0x8080808080808080u)
                return i + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        }
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

}  // namespace wk3export
