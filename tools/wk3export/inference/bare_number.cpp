#include "tools/wk3export/inference/bare_number.h"

#include <charconv>
#include <cmath>

namespace wk3export {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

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

// t[first_digit] is a digit.
bool short_decimal_value(std::string_view t, std::size_t first_digit, double& value) {
    const std::size_t n = t.size() - first_digit;
    BareWords words;
    // More than 16 bytes are more than 15 digits and a point.
    return n <= 16 && read_bare_words(t.data() + first_digit, n, words) &&
           words_value(words, n, first_digit != 0, value);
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
bool bare_number_value(std::string_view t, double& value) {
    const std::size_t first_digit = !t.empty() && t.front() == '-' ? 1 : 0;
    if (t.size() <= first_digit || !digit(t[first_digit])) return false;
    if (short_decimal_value(t, first_digit, value)) return true;
    const auto v = finite_value(t.data(), t.data() + t.size());
    if (v) value = *v;
    return v.has_value();
}

BareNumber read_bare_number(std::string_view t) {
    BareNumber out;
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
        out.decimals = bare_number_decimals(t);
    }
    if (const auto v = finite_value(t.data(), t.data() + t.size())) {
        out.value = *v;
        out.valued = true;
    }
    return out;
}

}  // namespace wk3export
