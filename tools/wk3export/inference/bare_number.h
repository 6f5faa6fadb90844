// The fast path of the number syntax (value_syntax.h): the common form, digits
// with an optional minus and point, read in one scan. Each function here gives
// what the full syntax gives for every text it accepts, and refuses the rest;
// a test sweeps short texts to hold it to that.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/byte_scan.h"

namespace wk3export {

// Up to 16 bytes of digits with at most one point, read as two words and
// tested byte by byte at once, without a branch on the bytes: the short
// form's test, shared by its decimals and its value below.
struct BareWords {
    std::uint64_t lo, hi;  // the bytes, the first in the lowest byte of lo
    int point;             // the place of the point, or -1
};
// p[0, n), n of 1 to 16, into `words`; false when a byte is neither a digit
// nor the one point.
inline bool read_bare_words(const char* p, std::size_t n, BareWords& words) {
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

// The common form in one scan: digits with an optional minus and point, no
// blank, group or exponent. Its digits after the point, as written_number_form
// would count them (its style is plain); -1 for anything else, which
// written_number_form may still read. A plain value rather than an optional,
// and inline, for the survey asks it of every cell.
inline int bare_number_decimals(std::string_view text) {
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    const char* const p = text.data() + first;
    const std::size_t n = text.size() - first;
    if (n == 0 || static_cast<unsigned char>(p[0] - '0') > 9) return -1;
    if (n <= 16) {
        BareWords words;
        if (!read_bare_words(p, n, words)) return -1;
        return words.point < 0 ? 0 : static_cast<int>(n) - words.point - 1;
    }
    if (text.size() > 300) return -1;
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    const char* q = p;
    const char* const end = p + n;
    while (q != end && digit(*q)) ++q;
    if (q == end) return 0;
    if (*q != '.') return -1;
    const char* const decimals = ++q;
    while (q != end && digit(*q)) ++q;
    return q == end ? static_cast<int>(q - decimals) : -1;
}
// The same form's value, as parse_any_currency_number reads it: false, with
// `value` untouched, for what is not that form or not finite.
bool bare_number_value(std::string_view text, double& value);

// Both readings at once, the bytes read once: what bare_number_decimals and
// bare_number_value give of `text`.
struct BareNumber {
    double value = 0;     // when `valued`
    int decimals = -1;    // bare_number_decimals
    bool valued = false;  // bare_number_value took it
};
BareNumber read_bare_number(std::string_view text);

// The whole of [first, last) as a finite decimal number, as from_chars reads it.
std::optional<double> finite_value(const char* first, const char* last);

}  // namespace wk3export
