#include "tools/wk3export/inference/bare_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/byte_scan.h"
#include "common/processor_features.h"
#if defined(__x86_64__)
#include <immintrin.h>
#endif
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

// Up to 15 digits, no exponent, as an integer (0 to 10^15 - 1). `words` are
// the n bytes after the sign (read_bare_words); false for more than 15 digits.
[[gnu::always_inline]] inline bool words_digits(const BareWords& words, std::size_t n,
                                                std::uint64_t& digits) {
    static constexpr std::uint64_t ten_to[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    std::uint64_t lo = words.lo, hi = words.hi;
    // The point out, the digits after it moved down a byte.
    std::size_t count = n;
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
        count = n - 1;
    }
    if (count > 15) return false;
    digits = count <= 8 ? eight_digits(eight_with_zeros(lo, count))
                        : eight_digits(lo) * ten_to[count - 8] +
                              eight_digits(eight_with_zeros(hi, count - 8));
    return true;
}

// What a scan of the n bytes after the sign (1 to 16, the first a digit) finds.
enum class Form {
    other,        // not digits with at most one point
    long_digits,  // that form, of more than 15 digits
    digits,       // that form: `digits` its digits as an integer
};

// The scan in two words of ordinary registers, for every machine.
struct WordScan {
    [[gnu::always_inline]] Form operator()(const char* p, std::size_t n, int& decimals,
                                           std::uint64_t& digits) const {
        BareWords words;
        if (!read_bare_words(p, n, words)) return Form::other;
        decimals = words.point < 0 ? 0 : static_cast<int>(n) - words.point - 1;
        return words_digits(words, n, digits) ? Form::digits : Form::long_digits;
    }
};

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

#if defined(__x86_64__)
// The scan in one vector register: the bytes classed at once, the point taken
// out and the digits set to the right by one shuffle, their value made by
// multiply-adds of pairs, fours and eights. SSSE3, asked of the processor
// at run time (shuffled_scan_available).
struct Shuffles {
    // Per size n and place of the point (n: none), the shuffle that puts the
    // digits last in the register, from the two words the scan loads.
    alignas(16) unsigned char at[17][17][16];
};
constexpr Shuffles make_shuffles() {
    Shuffles s{};
    for (int n = 0; n <= 16; ++n)
        for (int point = 0; point <= 16; ++point) {
            for (unsigned char& lane : s.at[n][point]) lane = 0x80;  // a zero
            const int count = n - (point < n ? 1 : 0);
            int k = 16 - count;
            for (int i = 0; i < n; ++i) {
                if (i == point) continue;
                // Bytes from 8 on come from the second word, the last 8 of the text.
                s.at[n][point][k++] = static_cast<unsigned char>(n > 8 && i >= 8 ? i - n + 16 : i);
            }
        }
    return s;
}
constexpr Shuffles shuffles = make_shuffles();

struct ShuffledScan {
    [[gnu::target("ssse3")]] Form operator()(const char* p, std::size_t n, int& decimals,
                                             std::uint64_t& digits) const {
        namespace wb = word_bytes;
        // Beyond 8 bytes, the first 8 and the last 8: every lane a byte of the text.
        const std::uint64_t first = wb::load(p, n < 8 ? n : 8);
        const std::uint64_t last = n > 8 ? wb::load(p + n - 8, 8) : 0;
        const unsigned lanes = n > 8 ? 0xFFFFu : (1u << n) - 1;
        const __m128i v =
            _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first));
        const __m128i values = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
        const auto digit_lanes = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
        const auto point_lanes =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
        if (~(digit_lanes | point_lanes) & lanes) return Form::other;
        // The points at their places in the text: the second word's lanes
        // that repeat the first's left out.
        const unsigned points =
            n > 8 ? (point_lanes & 0xFFu) | ((point_lanes >> (24 - n)) << 8 & 0xFFFFu)
                  : point_lanes;
        if (points & (points - 1)) return Form::other;
        const unsigned point = points != 0 ? static_cast<unsigned>(std::countr_zero(points)) : 16;
        decimals = points != 0 ? static_cast<int>(n - 1 - point) : 0;
        if (n - (points != 0 ? 1 : 0) > 15) return Form::long_digits;
        const __m128i order =
            _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.at[n][point < n ? point : n]));
        const __m128i ordered = _mm_shuffle_epi8(values, order);
        const __m128i pairs = _mm_maddubs_epi16(
            ordered, _mm_set_epi8(1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10));
        const __m128i fours = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
        const __m128i eights = _mm_madd_epi16(
            _mm_packs_epi32(fours, fours), _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
        const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
        digits = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
        return Form::digits;
    }
};

// One question of the processor, when a number is first read.
bool shuffled_scan_available() { return common::has_ssse3(); }
#endif

}  // namespace

std::optional<double> finite_value(const char* first, const char* last) {
    double v = 0;
    auto [end, error] = std::from_chars(first, last, v);
    if (error != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

// Whether a text of the form read at once (digits and at most one point after
// an optional minus, `decimals` of them after it) is plain (FieldNumber): a
// zero first leads when a digit follows it; more than 15 bytes may be more
// digits than a number holds.
bool plain_form(std::string_view t, int decimals) {
    const std::size_t first = t[0] == '-' ? 1 : 0;
    return !(t[first] == '0' && t.size() > first + 1 && t[first + 1] != '.') &&
           !(decimals == 0 && t.size() > 15);
}

// A number from_chars takes whole that starts with a digit (after an optional
// minus) has no blank, sign, group, percent or currency for the full reading
// to remove, so the full reading would make this same call. Up to 15 digits,
// the digits as an integer and the power of ten are both exact doubles, so
// their quotient, one correctly rounded division, is what from_chars gives.
template <class Scan>
[[gnu::always_inline]] inline FieldNumber bare_number(std::string_view t, Scan scan) {
    FieldNumber out;
    const bool negative = !t.empty() && t.front() == '-';
    const std::size_t first_digit = negative ? 1 : 0;
    if (t.size() <= first_digit || !digit(t[first_digit])) return out;
    const std::size_t n = t.size() - first_digit;
    if (n <= 16) {
        int decimals = -1;
        std::uint64_t digits = 0;
        const Form form = scan(t.data() + first_digit, n, decimals, digits);
        if (form != Form::other) {
            out.decimals = decimals;
            out.plain = plain_form(t, decimals);
        }
        if (form == Form::digits) {
            // The sign as a bit, not a branch: half the numbers of a column may have it.
            const double quotient = static_cast<double>(digits) / powers_of_ten[decimals];
            out.value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(quotient) |
                                              std::uint64_t{negative} << 63);
            out.valued = true;
            return out;
        }
    } else {
        out.decimals = long_decimals(t.data() + first_digit, n, t.size());
        out.plain = out.decimals >= 0 && plain_form(t, out.decimals);
    }
    if (const auto v = finite_value(t.data(), t.data() + t.size())) {
        out.value = *v;
        out.valued = true;
    }
    return out;
}

template <class Scan>
[[gnu::always_inline]] inline void read_numbers(const FieldView* fields, std::size_t count,
                                                FieldNumber* numbers, Scan scan) {
    for (std::size_t k = 0; k < count; ++k) numbers[k] = bare_number(fields[k].text, scan);
}

#if defined(__x86_64__)
[[gnu::target("ssse3"), gnu::noinline]] FieldNumber shuffled_number(std::string_view text) {
    return bare_number(text, ShuffledScan{});
}

// A text of 1 to 15 bytes loaded whole, per its size and the place of its
// point (16: none): the shuffle that puts its digits last in the register (a
// minus before them stays in, a leading zero), its decimals and their power.
// Of 64 bytes, so that its place is found by shifts.
struct alignas(64) LoadedForm {
    alignas(16) unsigned char order[16];
    double divisor[2];  // the power, then the power negated: the sign at no cost
    int decimals;
};
struct LoadedForms {
    LoadedForm at[16][32];  // by size, then place: one shift and an or
};
constexpr LoadedForms make_loaded_forms() {
    LoadedForms s{};
    for (int size = 0; size < 16; ++size)
        for (int point = 0; point < 32; ++point) {
            LoadedForm& f = s.at[size][point];
            for (unsigned char& lane : f.order) lane = 0x80;
            const bool has_point = point < size;
            int k = 16 - (size - (has_point ? 1 : 0));
            for (int i = 0; i < size; ++i)
                if (i != point) f.order[k++] = static_cast<unsigned char>(i);
            f.decimals = has_point ? size - 1 - point : 0;
            f.divisor[0] = powers_of_ten[f.decimals];
            f.divisor[1] = -powers_of_ten[f.decimals];
        }
    return s;
}
constexpr LoadedForms loaded_forms = make_loaded_forms();
// The lanes of a text of each size, a load in place of a shift.
constexpr std::uint16_t lanes_of[] = {0x0,  0x1,   0x3,   0x7,   0xF,   0x1F,   0x3F,   0x7F,
                                      0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};

// The whole text, its sign too, of 1 to 15 bytes, from one load of the 16
// bytes at p, every one readable: the lanes past the text are left out. What
// it does not read at once, the two-word scan reads.
[[gnu::target("ssse3"), gnu::always_inline]] inline void loaded_number(const char* p,
                                                                       std::size_t size,
                                                                       FieldNumber& out) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A digit, moved by '0' and the sign bit, is below -128 + 10.
    const __m128i signed_digits = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>('0' + 0x80)));
    const auto digit_lanes = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-128 + 10), signed_digits)));
    const auto point_lanes =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const unsigned in = lanes_of[size];
    const unsigned negative = p[0] == '-' ? 1u : 0u;
    const unsigned points = point_lanes & in;
    // A digit first after the minus (lane 1 with it, else lane 0): most
    // texts that are no number stop here, as the full scan would.
    if ((digit_lanes & in & (negative + 1)) == 0) {
        out = FieldNumber{};
        return;
    }
    // Every lane a digit, the point or the leading minus; one point at most.
    // Fifteen bytes hold at most 15 digits.
    if (((digit_lanes | points | negative) & in) != in || (points & (points - 1)) != 0) {
        out = shuffled_number(std::string_view(p, size));
        return;
    }
    const std::size_t place = static_cast<unsigned>(std::countr_zero(points | 0x10000u));
    const LoadedForm& form = loaded_forms.at[size][place];
    // Saturated, the minus and the point are zeros.
    const __m128i values = _mm_subs_epu8(v, _mm_set1_epi8('0'));
    const __m128i ordered =
        _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(form.order)));
    const __m128i pairs = _mm_maddubs_epi16(
        ordered, _mm_set_epi8(1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    // The first eight digits and the last as doubles: below 2^53, the sum
    // of the one times 10^8 and the other is exact, the integer itself.
    const __m128d halves = _mm_cvtepi32_pd(eights);
    const __m128d scaled = _mm_mul_pd(halves, _mm_set_pd(1, 1e8));
    const __m128d digits = _mm_hadd_pd(scaled, scaled);
    // Divided by the power negated, the quotient of a minus is the same
    // correctly rounded number negated, -0 for 0.
    out.value = _mm_cvtsd_f64(_mm_div_sd(digits, _mm_load_sd(&form.divisor[negative])));
    out.decimals = form.decimals;
    out.valued = true;
    // No zero first with a digit after it; fifteen bytes are not too many.
    out.plain = p[negative] != '0' || ((digit_lanes & in) >> 1 & (negative + 1)) == 0;
}

[[gnu::target("ssse3")]] void read_shuffled_numbers(const FieldView* fields, std::size_t count,
                                                    FieldNumber* numbers,
                                                    std::string_view readable) {
    // A text may be loaded whole where it starts in `readable` 16 bytes or
    // more before its end; the difference of the places, unsigned, is no
    // such start for a text before it or elsewhere.
    const auto from = reinterpret_cast<std::uintptr_t>(readable.data());
    const std::uintptr_t starts = readable.size() >= 16 ? readable.size() - 15 : 0;
    for (const FieldView* const end = fields + count; fields != end; ++fields, ++numbers) {
        const std::string_view text = fields->text;
        if (text.size() - 1 < 15 && reinterpret_cast<std::uintptr_t>(text.data()) - from < starts)
            loaded_number(text.data(), text.size(), *numbers);
        else
            *numbers = bare_number(text, ShuffledScan{});
    }
}
#endif

}  // namespace

FieldNumber read_bare_number(std::string_view text) { return bare_number(text, WordScan{}); }

#if defined(__x86_64__)
bool shuffled_reading_available() { return shuffled_scan_available(); }
FieldNumber read_shuffled_number(std::string_view text) { return shuffled_number(text); }
FieldNumber read_loaded_number(std::string_view text, std::string_view readable) {
    FieldNumber out;
    const FieldView field{text};
    read_shuffled_numbers(&field, 1, &out, readable);
    return out;
}
#endif

// The value syntax's entries, here so that the one scan is inlined into them.
FieldNumber read_field_number(std::string_view text, DecimalSeparator decimal) {
    if (decimal != DecimalSeparator::point) return {};
#if defined(__x86_64__)
    if (shuffled_scan_available()) return shuffled_number(text);
#endif
    return bare_number(text, WordScan{});
}

void read_field_numbers(const FieldView* fields, std::size_t count, DecimalSeparator decimal,
                        FieldNumber* numbers, std::string_view readable) {
    if (decimal != DecimalSeparator::point) {
        std::fill_n(numbers, count, FieldNumber{});
        return;
    }
#if defined(__x86_64__)
    if (shuffled_scan_available()) return read_shuffled_numbers(fields, count, numbers, readable);
#endif
    read_numbers(fields, count, numbers, WordScan{});
}

}  // namespace wk3export
