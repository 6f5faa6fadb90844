// Finding the first of a few byte values, eight bytes at a time, and
// marking the bytes that split fields, 64 at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The places in p[0, n) holding one of four bytes, found in turn: the bytes
// are marked 64 at a time, so that many short fields in a row (a record of
// numbers) cost a shift and a count each.
class StopScan {
public:
    StopScan(const char* p, std::size_t n, char a, char b, char c, char d)
        : p_(p), n_(n), a_(a), b_(b), c_(c), d_(d) {
#if defined(__SSE2__)
        wide_[0] = _mm_set1_epi8(a);
        wide_[1] = _mm_set1_epi8(b);
        wide_[2] = _mm_set1_epi8(c);
        wide_[3] = _mm_set1_epi8(d);
#endif
    }

    // The first place at or after `from` holding one of the bytes, or n.
    std::size_t find(std::size_t from) {
        // Most often a stop of the window already marked follows at once.
        const std::size_t shift = from - window_;
        if (shift < 64) {
            if (const std::uint64_t after = mask_ >> shift)
                return from + static_cast<std::size_t>(std::countr_zero(after));
        }
        return find_beyond(from);
    }

private:
    std::size_t find_beyond(std::size_t from) {
        std::size_t window = from & ~std::size_t{63};
        while (window < n_) {
            if (window != window_) {
                mask_ = marks(window);
                window_ = window;
            }
            const std::uint64_t after =
                mask_ & (~std::uint64_t{0} << (from > window ? from - window : 0));
            if (after) return window + static_cast<std::size_t>(std::countr_zero(after));
            window += 64;
        }
        return n_;
    }

    // Bit i for p[window + i] being one of the bytes, within [0, n).
    std::uint64_t marks(std::size_t window) const {
        const char* q = p_ + window;
#if defined(__SSE2__)
        if (window + 64 <= n_) {
            const __m128i a = wide_[0], b = wide_[1], c = wide_[2], d = wide_[3];
            std::uint64_t m = 0;
            for (int part = 0; part < 4; ++part) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * part));
                const __m128i hit =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
                m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
                     << (16 * part);
            }
            return m;
        }
#endif
        std::uint64_t m = 0;
        const std::size_t count = n_ - window < 64 ? n_ - window : 64;
        for (std::size_t i = 0; i < count; ++i)
            if (q[i] == a_ || q[i] == b_ || q[i] == c_ || q[i] == d_) m |= std::uint64_t{1} << i;
        return m;
    }

    const char* p_;
    std::size_t n_;
    char a_, b_, c_, d_;
    std::size_t window_ = ~std::size_t{0};
    std::uint64_t mask_ = 0;
#if defined(__SSE2__)
    __m128i wide_[4];  // each byte spread, made once rather than per window
#endif
};

// The bytes of 64 that end or interrupt plain fields, one bit a byte (bit i
// for p[i]): so that a record of short fields costs a count and a clear a
// field. `others` are the bytes a plain field neither holds nor ends at
// without a closer look: every byte of 13 or below (line feed, carriage
// return and NUL among them) and the quote, the delimiter excepted.
struct FieldMarks {
    std::uint64_t delimiters;
    std::uint64_t others;
};

class FieldMarker {
public:
    explicit FieldMarker(char delimiter) : delimiter_(delimiter) {
#if defined(__SSE2__)
        low_delimiter_ = static_cast<unsigned char>(delimiter) <= 13;
        delimiter_wide_ = _mm_set1_epi8(delimiter);
#endif
    }

    // Of p[0, 64).
    FieldMarks marks(const char* p) const {
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi8(13), quote = _mm_set1_epi8('"');
        __m128i v[4];
        std::uint64_t delimiters = 0;
        for (int part = 0; part < 4; ++part) {
            v[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            delimiters |= lanes(_mm_cmpeq_epi8(v[part], delimiter_wide_)) << (16 * part);
        }
        // Most blocks hold none of `others`, a line's end being one in
        // hundreds of bytes: their least byte and their quotes tell so at once,
        // where the delimiter is above 13.
        if (!low_delimiter_) {
            const __m128i least = _mm_min_epu8(_mm_min_epu8(v[0], v[1]), _mm_min_epu8(v[2], v[3]));
            const __m128i quotes = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v[0], quote), _mm_cmpeq_epi8(v[1], quote)),
                _mm_or_si128(_mm_cmpeq_epi8(v[2], quote), _mm_cmpeq_epi8(v[3], quote)));
            if (_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(least, low), least), quotes)) == 0)
                return {delimiters, 0};
        }
        std::uint64_t others = 0;
        for (int part = 0; part < 4; ++part)
            others |= lanes(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v[part], low), v[part]),
                                         _mm_cmpeq_epi8(v[part], quote)))
                      << (16 * part);
        return {delimiters, others & ~delimiters};
#else
        return marks_bytewise(p);
#endif
    }

    // The same, a byte at a time: where there is no SSE2, and to hold the
    // other to.
    FieldMarks marks_bytewise(const char* p) const {
        FieldMarks m{0, 0};
        for (int i = 0; i < 64; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (p[i] == delimiter_)
                m.delimiters |= std::uint64_t{1} << i;
            else if (c <= 13 || c == '"')
                m.others |= std::uint64_t{1} << i;
        }
        return m;
    }

private:
#if defined(__SSE2__)
    static std::uint64_t lanes(__m128i hits) {
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }
#endif

    char delimiter_;
#if defined(__SSE2__)
    bool low_delimiter_;  // one of `others` but for being the delimiter
    __m128i delimiter_wide_;
#endif
};

// Words of up to eight bytes, each byte tested on its own (no carry from one
// to the next): for reading short fields without a branch on their bytes.
namespace word_bytes {

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

// p[0, n), n of 1 to 8, in the low bytes of a word; nothing outside read.
inline std::uint64_t load(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    if (n >= 8) {
        std::memcpy(&w, p, 8);
    } else if (n >= 4) {  // two words of four that overlap
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        w = a | std::uint64_t{b} << (8 * (n - 4));
    } else {
        auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        w = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }
    return w;
}

// The high bit of each of the first n bytes (n of 0 to 8).
inline std::uint64_t first(std::size_t n) {
    return n >= 8 ? highs : highs & ((std::uint64_t{1} << (8 * n)) - 1);
}

// The high bit of each byte that equals c, or that is no ASCII digit.
inline std::uint64_t equal(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (ones * static_cast<unsigned char>(c));
    return ~(((x & ~highs) + ~highs) | x) & highs;
}
inline std::uint64_t non_digits(std::uint64_t w) {
    const std::uint64_t x = w ^ (ones * '0');
    return (((x | highs) - ones * 10) | x) & highs;
}

}  // namespace word_bytes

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
