#include "tools/wk3export/inference/bare_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/byte_scan.h"
#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Up to 16 bytes of digits with at most one point, read as two words and
// tested byte by byte at once, without a branch on the bytes.
struct BareWords {
    std::uint64_t lo, hi;  // the bytes, the first in the lowest byte of lo
    int point;             // the place of the point, or -1
};
// p[0, n), n of 1 to 16, into `words`; false when a byte is neither a digit
// nor the one point.
[[gnu::always_inline]] inline bool read_bare_words(const char* p, std::size_t n, BareWords& words) {
    namespace wb = word_bytes;
    const std::uint64_t lo = wb::load(p, n < 8 ? n : 8);
    const std::uint64_t hi = n > 8 ? wb::load(p + n - 8, 8) >> (8 * (16 - n)) : 0;
    const std::uint64_t in_lo = wb::first(n), in_hi = wb::first(n > 8 ? n - 8 : 0);
    const std::uint64_t points_lo = wb::equal(lo, '.') & in_lo;
    const std::uint64_t points_hi = wb::equal(hi, '.') & in_hi;
    const std::uint64_t others =
        (wb::non_digits(lo) & in_lo & ~points_lo) | (wb::non_digits(hi) & in_hi & ~points_hi);
    // No other byte, and no second point: none in a word after one, nor one in each.
    if (others != 0 || (points_lo & (points_lo - 1)) != 0 || (points_hi & (points_hi - 1)) != 0 ||
        (points_lo != 0 && points_hi != 0))
        return false;
    words.lo = lo;
    words.hi = hi;
    words.point = points_lo != 0   ? std::countr_zero(points_lo) / 8
                  : points_hi != 0 ? 8 + std::countr_zero(points_hi) / 8
                                   : -1;
    return true;
}

// The decimals of a text of more than 16 bytes after the sign, p[0, n), p[0] a digit.
int long_decimals(const char* p, std::size_t n, std::size_t size) {
    if (size > 300) return -1;
    const char* q = p;
    const char* const end = p + n;
    while (q != end && digit(*q)) ++q;
    if (q == end) return 0;
    if (*q != '.') return -1;
    const char* const decimals = ++q;
    while (q != end && digit(*q)) ++q;
    return q == end ? static_cast<int>(q - decimals) : -1;
}

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Eight digits, the first in the lowest byte, as a number: pairs, then
// fours, then the whole, by multiplications that keep the parts apart.
std::uint64_t eight_digits(std::uint64_t w) {
    constexpr std::uint64_t pair_mask = 0x000000FF000000FFu;
    constexpr std::uint64_t high_pairs = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t low_pairs = 1 + (std::uint64_t{10000} << 32);
    w -= word_bytes::ones * '0';
    w = w * 10 + (w >> 8);
    return (((w & pair_mask) * high_pairs + ((w >> 16) & pair_mask) * low_pairs) >> 32) &
           0xFFFFFFFFu;
}

// m digits (1 to 8) in the low bytes, with zeros before them to make eight.
std::uint64_t eight_with_zeros(std::uint64_t w, std::size_t m) {
    return m == 8 ? w : (w << (8 * (8 - m))) | ((word_bytes::ones * '0') >> (8 * m));
}

// Up to 15 digits, no exponent: the digits as an integer and the power of
// ten are both exact doubles, so their quotient, one correctly rounded
// division, is the correctly rounded value from_chars gives. `words` are the
// n bytes after the sign (read_bare_words); false for more than 15 digits.
[[gnu::always_inline]] inline bool words_value(const BareWords& words, std::size_t n, bool negative,
                                               double& value) {
    static constexpr std::uint64_t ten_to[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    std::uint64_t lo = words.lo, hi = words.hi;
    // The point out, the digits after it moved down a byte.
    std::size_t count = n, decimals = 0;
    if (words.point >= 0) {
        const auto at = static_cast<std::size_t>(words.point);
        if (at < 8) {
            const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
            lo = (lo & below) | ((lo >> 8) & ~below) | (hi << 56);
            hi >>= 8;
        } else {
            const std::uint64_t below = (std::uint64_t{1} << (8 * (at - 8))) - 1;
            hi = (hi & below) | ((hi >> 8) & ~below);
        }
        decimals = n - at - 1;
        count = n - 1;
    }
    if (count > 15) return false;
    const std::uint64_t digits = count <= 8 ? eight_digits(eight_with_zeros(lo, count))
                                            : eight_digits(lo) * ten_to[count - 8] +
                                                  eight_digits(eight_with_zeros(hi, count - 8));
    const double quotient = static_cast<double>(digits) / powers_of_ten[decimals];
    value = negative ? -quotient : quotient;
    return true;
}

}  // namespace

std::optional<double> finite_value(const char* first, const char* last) {
    double v = 0;
    auto [end, error] = std::from_chars(first, last, v);
    if (error != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A number from_chars takes whole that starts with a digit (after an optional
// minus) has no blank, sign, group, percent or currency for the full reading
// to remove, so the full reading would make this same call.
[[gnu::always_inline]] static inline FieldNumber bare_number(std::string_view t) {
    FieldNumber out;
    const std::size_t first_digit = !t.empty() && t.front() == '-' ? 1 : 0;
    if (t.size() <= first_digit || !digit(t[first_digit])) return out;
    const std::size_t n = t.size() - first_digit;
    if (n <= 16) {
        BareWords words;
        if (read_bare_words(t.data() + first_digit, n, words)) {
            out.decimals = words.point < 0 ? 0 : static_cast<int>(n) - words.point - 1;
            if (words_value(words, n, first_digit != 0, out.value)) {
                out.valued = true;
                return out;
            }
        }
    } else {
        out.decimals = long_decimals(t.data() + first_digit, n, t.size());
    }
    if (const auto v = finite_value(t.data(), t.data() + t.size())) {
        out.value = *v;
        out.valued = true;
    }
    return out;
}

FieldNumber read_bare_number(std::string_view text) { return bare_number(text); }

// The value syntax's entry, here so that the one scan is inlined into it.
FieldNumber read_field_number(std::string_view text, DecimalSeparator decimal) {
    return decimal == DecimalSeparator::point ? bare_number(text) : FieldNumber{};
}

}  // namespace wk3export
