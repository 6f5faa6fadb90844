/*
 * Trims, compares, justifies and searches byte fields padded with blanks. The functions keep no
 * state between calls and take every length from the caller, so no terminating NUL is needed. The
 * trim and the comparison step over eight bytes at a time while that many remain, then settle the
 * exact position byte by byte.
 */
#include "engine/text/fixed_width.h"

#include <cstring>

namespace wk3 {

namespace {

constexpr std::uint64_t eight_blanks = 0x2020202020202020ull;

// Copies through memcpy, so p needs no alignment. The result is only tested for equality, so byte
// order does not matter.
std::uint64_t group(const unsigned char* p) {
    std::uint64_t g;
    std::memcpy(&g, p, sizeof g);
    return g;
}

// Sign of a[i] against b[i], as +/-(i+1).
std::int64_t difference(unsigned char a, unsigned char b, std::uint64_t i) {
    auto position = static_cast<std::int64_t>(i + 1);
    return a > b ? position : -position;
}

// First non-blank byte of the tail [from, length) of the longer text, signed as
// that text against blanks; 0 when the tail is all blanks.
std::int64_t tail_against_blanks(const unsigned char* p, std::uint64_t from, std::uint64_t length) {
    // from must not exceed length, or the unsigned length - i would wrap.
    std::uint64_t i = from;
    while (length - i >= 8 && group(p + i) == eight_blanks) i += 8;
    for (; i < length; ++i) {
        if (p[i] != ' ') return difference(p[i], ' ', i);
    }
    return 0;
}

}  // namespace

std::uint64_t wk3_trimlen(const void* field, std::uint64_t width) {
    if (field == nullptr) return 0;
    const auto* p = static_cast<const unsigned char*>(field);
    std::uint64_t k = width;
    while (k >= 8 && group(p + k - 8) == eight_blanks) k -= 8;
    while (k > 0 && p[k - 1] == ' ') --k;
    return k;
}

std::int64_t wk3_blankcmp(const void* a, std::uint64_t a_length, const void* b,
                          std::uint64_t b_length) {
    // A null field counts as empty, so it equals a field of blanks.
    if (a == nullptr) a_length = 0;
    if (b == nullptr) b_length = 0;
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    const std::uint64_t m = a_length < b_length ? a_length : b_length;
    std::uint64_t i = 0;
    while (m - i >= 8 && group(pa + i) == group(pb + i)) i += 8;
    for (; i < m; ++i) {
        // The loop above stops at a differing group without saying where; this finds the byte.
        // "AB" against "AC" gives -2.
        if (pa[i] != pb[i]) return difference(pa[i], pb[i], i);
    }
    if (a_length > m) return tail_against_blanks(pa, m, a_length);
    // The tail belongs to b, so the sign is turned: "A" against "AB" finds +2 and returns -2.
    if (b_length > m) return -tail_against_blanks(pb, m, b_length);
    return 0;
}

void wk3_justify(void* field, std::int32_t width, int mode, std::int32_t* length,
                 std::int32_t* offset) {
    auto* p = static_cast<unsigned char*>(field);
    std::int32_t lead = 0;
    while (lead < width && p[lead] == ' ') ++lead;
    // Past this return there is a non-blank byte, which is what stops the backward scan below.
    if (width <= 0 || lead == width) {
        if (length != nullptr) *length = 0;
        if (offset != nullptr) *offset = 0;
        return;
    }
    std::int32_t end = width;
    while (p[end - 1] == ' ') --end;
    const std::int32_t len = end - lead;

    std::int32_t target = lead;
    switch (mode) {
        case 'L':
        case 'l': target = 0; break;
        case 'R':
        case 'r': target = width - len; break;
        case 'C':
        // An odd blank goes to the right: width 10 and length 3 give 10 - 14 / 2 = 3, leaving four
        // blanks after the content.
        case 'c': target = width - (width + len + 1) / 2; break;
        default: break;
    }
    if (target != lead) {
        // Old and new places may overlap, hence memmove; afterwards only the bytes the content
        // left behind are blanked.
        std::memmove(p + target, p + lead, static_cast<std::size_t>(len));
        if (target < lead) {
            std::memset(p + target + len, ' ', static_cast<std::size_t>(lead - target));
        } else {
            std::memset(p + lead, ' ', static_cast<std::size_t>(target - lead));
        }
    }
    if (length != nullptr) *length = len;
    if (offset != nullptr) *offset = target;
}

int wk3_findany(const void* bytes, std::int32_t count, const void* set, std::int32_t set_count,
                int default_byte) {
    if (bytes == nullptr || set == nullptr || count <= 0) return default_byte;
    const auto* p = static_cast<const unsigned char*>(bytes);
    const auto* s = static_cast<const unsigned char*>(set);
    // The earliest byte of the field wins, whatever its place in the set.
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = 0; j < set_count; ++j) {
            if (p[i] == s[j]) return p[i];
        }
    }
    return default_byte;
}

// Bytes compare as 0 to 255, so a negative value matches none of them.
int wk3_allsame(int value, const void* bytes, std::int32_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::int32_t i = 0; i < count; ++i) {
        if (p[i] != value) return 0;
    }
    return 1;
}

}  // namespace wk3
