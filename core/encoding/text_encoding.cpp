#include "core/encoding/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/byte_scan.h"
#include "common/processor_features.h"
#include "common/text.h"
#include "core/encoding/code_page_choice.h"
#include "core/encoding/cp850.h"
#include "core/encoding/iconv_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace wk3export {
namespace {

std::string code_point_name(char32_t c) {
    return "U+" + common::hex(static_cast<std::uint32_t>(c), 4, common::HexCase::upper);
}

// Throws for the first byte of the text that does not start a valid sequence.
void check_utf8(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        CodePoint c = decode_utf8(utf8, i);
        if (c.length == 0) throw EncodingError(i, "invalid UTF-8", true);
        i += c.length;
    }
}

// Runs of ASCII are copied as they are, a block at a time; each other
// character is looked up, a two-byte one (the accented letters) read here.
// The output is written in place: it has a byte at most for each input byte.
// Measuring is the same scan, writing nothing. `blocks` steps over ASCII 16
// bytes at a time where the processor has SSE2 (every x86-64), else a word at
// a time, the step every other processor takes.
template <bool blocks>
class Cp850Steps : public TextEncoder {
public:
    // `shuffles`: blocks are written with the processor's byte shuffles
    // (SSSE3) where it has them.
    explicit Cp850Steps(bool shuffles = common::has_ssse3()) : shuffles_(blocks && shuffles) {}

    void encode_into(std::string_view utf8, std::string& out) const override {
        const std::size_t start = out.size();
        out.resize(start + utf8.size());
        const Scanned r = encode<true>(utf8, out.data() + start, shuffles_);
        out.resize(start + r.written);
        if (r.refused) r.throw_it(utf8);
    }
    std::size_t encode_to(std::string_view utf8, char* to) const override {
        const Scanned r = encode<true>(utf8, to, shuffles_);
        if (r.refused) r.throw_it(utf8);
        return r.written;
    }
    // One byte for each character, once each is known to have one.
    std::size_t encoded_size(std::string_view utf8, std::string&) const override {
#if defined(__SSE2__)
        if constexpr (blocks) {
            std::size_t count = 0;
            if (latin1_count(utf8.data(), utf8.size(), count)) return count;
        }
#endif
        const Scanned r = encode<false>(utf8, nullptr, false);
        if (r.refused) r.throw_it(utf8);
        return r.written;
    }
    bool keeps_ascii() const override { return true; }
    bool shared_by_threads() const override { return true; }
    bool encodes_in_place() const override { return true; }

private:
    const bool shuffles_;

    // How far the scan went: to the end, or to a character it refused.
    struct Scanned {
        std::size_t at, written;
        bool refused = false;
        bool invalid = false;
        char32_t character = 0;
        [[noreturn]] void throw_it(std::string_view utf8) const {
            if (invalid) throw EncodingError(at, "invalid UTF-8", true);
            check_utf8(utf8);  // invalid UTF-8 further on is named first
            throw EncodingError(
                at, "character " + code_point_name(character) + " has no place in CP850");
        }
    };

#if defined(__SSE2__)
    // The bytes a block is read to: the block, to measure it; the bytes after
    // it too, to write it.
    template <bool write>
    static constexpr std::size_t block_reach = write ? 34 : 16;

    // One block of 16 bytes at p[i] (15 where a letter straddles its end), of
    // ASCII and the letters from U+00C0 to U+00FF (every one of which the
    // page has, and labels are mostly made of beyond ASCII), encoded at
    // to[w] when `write`: false, with nothing moved on, for a block of
    // anything else. Without a branch on where the letters fall, which no
    // predictor foresees: the first two letters are written whether there are
    // any or not (to the bytes after the block's, which the next overwrites),
    // a third and more in a loop. Reads p[i, i + block_reach); writes
    // to[w, w + 33), which w <= i keeps within the room the text's size gives.
    template <bool write>
    static bool latin1_block(const char* p, std::size_t& i, char* to, std::size_t& w) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
        const unsigned high = mask(v);
        const __m128i tail_bytes =
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                           _mm_set1_epi8(static_cast<char>(0x80)));
        const unsigned tails = mask(tail_bytes);
        // C3 80 to C3 BF are U+00C0 to U+00FF.
        const unsigned leads = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC3))));
        // Every other byte a lead, or the tail right after one; a lead in the
        // last byte begins the next block, which finds its tail.
        if ((leads | tails) != high || tails != ((leads << 1) & 0xFFFFu)) return false;
        const unsigned straddles = leads >> 15;  // its tail begins the next block
        const std::size_t step = 16 - straddles;
        unsigned m = leads & 0x7FFFu;
        // A letter for each tail, counted by summing a 1 for each: the
        // processors SSE2 is all that is known of may lack a count of bits.
        const __m128i tail_sums =
            _mm_sad_epu8(_mm_and_si128(tail_bytes, _mm_set1_epi8(1)), _mm_setzero_si128());
        const auto count = static_cast<std::size_t>(_mm_cvtsi128_si32(tail_sums) +
                                                    _mm_extract_epi16(tail_sums, 4));
        if constexpr (write) {
            char* const out = to + w;
            const unsigned char* const u = reinterpret_cast<const unsigned char*>(p + i);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            // The letter at j into its byte, and the bytes after it moved up
            // by the letters before it and its own tail.
            auto letter = [&](unsigned j, std::size_t before) {
                out[j - before] = static_cast<char>(
                    cp850_bytes[static_cast<std::size_t>((u[j] & 0x1F) << 6 | (u[j + 1] & 0x3F))]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j - before + 1),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + j + 2)));
            };
            // Bit 16 stands for no letter: the block's end.
            letter(static_cast<unsigned>(std::countr_zero(m | 0x10000u)), 0);
            m &= m - 1;
            letter(static_cast<unsigned>(std::countr_zero(m | 0x10000u)), count != 0);
            m &= m - 1;
            for (std::size_t before = 2; m != 0; m &= m - 1, ++before)
                letter(static_cast<unsigned>(std::countr_zero(m)), before);
        }
        i += step;
        w += step - count;
        return true;
    }

    // The characters of p[0, n), n of 16 or more, when each is ASCII or from
    // U+00A0 to U+00FF (all of which the page has): the bytes less the tails
    // of the two-byte ones. False for anything else, which the scan then
    // measures character by character. The whole text is taken 16 bytes at a
    // time without a branch on them, its faults gathered in one register: a
    // tail not right after a lead C2 or C3 or a lead without one, a C2 whose
    // tail is a control the page lacks, a byte from C0 on that is neither.
    static bool latin1_count(const char* p, std::size_t n, std::size_t& count) {
        if (n < 16) return false;
        const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
        const __m128i tail_mark = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i lead_c2 = _mm_set1_epi8(static_cast<char>(0xC2));
        const __m128i lead_c3 = _mm_set1_epi8(static_cast<char>(0xC3));
        const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0));
        __m128i faults = _mm_setzero_si128();
        __m128i tails_counted = _mm_setzero_si128();  // of each lane, up to 255 blocks
        std::uint64_t tails = 0;
        // One block's lanes from `from` on; the leads before its first lane
        // are those of `leads_before` and `c2_before` (their last lanes).
        auto take = [&](__m128i v, __m128i leads_before, __m128i c2_before, __m128i from,
                        __m128i& leads, __m128i& c2) {
            const __m128i is_tail = _mm_cmpeq_epi8(_mm_and_si128(v, c0), tail_mark);
            c2 = _mm_cmpeq_epi8(v, lead_c2);
            leads = _mm_or_si128(c2, _mm_cmpeq_epi8(v, lead_c3));
            const __m128i after_lead =
                _mm_or_si128(_mm_slli_si128(leads, 1), _mm_srli_si128(leads_before, 15));
            const __m128i after_c2 =
                _mm_or_si128(_mm_slli_si128(c2, 1), _mm_srli_si128(c2_before, 15));
            const __m128i control = _mm_cmpeq_epi8(_mm_and_si128(v, e0), tail_mark);
            const __m128i other_high =
                _mm_andnot_si128(leads, _mm_cmpeq_epi8(_mm_max_epu8(v, c0), v));
            const __m128i fault =
                _mm_or_si128(_mm_xor_si128(is_tail, after_lead),
                             _mm_or_si128(_mm_and_si128(after_c2, control), other_high));
            faults = _mm_or_si128(faults, _mm_and_si128(fault, from));
            tails_counted = _mm_sub_epi8(tails_counted, _mm_and_si128(is_tail, from));
        };
        auto settle = [&] {
            const __m128i sums = _mm_sad_epu8(tails_counted, _mm_setzero_si128());
            tails += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
            tails_counted = _mm_setzero_si128();
        };
        const __m128i every = _mm_set1_epi8(static_cast<char>(0xFF));
        __m128i leads = _mm_setzero_si128(), c2 = _mm_setzero_si128();
        std::size_t i = 0, blocks_counted = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i leads_before = leads, c2_before = c2;
            take(v, leads_before, c2_before, every, leads, c2);
            if (++blocks_counted == 255) {
                settle();
                blocks_counted = 0;
            }
        }
        if (i < n) {
            // The last 16 bytes again, the lanes already taken left out: the
            // lane before the first new one is the byte before it, so no lead
            // is carried in.
            alignas(16) static constexpr unsigned char tail_lanes[32] = {
                0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const __m128i from =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail_lanes + (n - i)));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
            const __m128i none = _mm_setzero_si128();
            take(v, none, none, from, leads, c2);
        }
        settle();
        // A lead in the last byte has no tail.
        const auto last = static_cast<unsigned char>(p[n - 1]);
        if (_mm_movemask_epi8(faults) != 0 || last == 0xC2 || last == 0xC3) return false;
        count = n - static_cast<std::size_t>(tails);
        return true;
    }

    // A block of a run, 16 bytes at u, its lead and tail bytes marked.
    struct RunBlock {
        __m128i v, tail_bytes, lead_bytes;
        unsigned tails, straddles;  // the tails as bits; 1 where its last byte is a lead
    };
    // Whether the block is of ASCII and the letters from U+00C0 to U+00FF
    // alone, each tail right after its lead C3 (the first byte, with `carry`,
    // the tail of a letter of the block before), a lead in its last byte
    // followed by a tail at u[16].
    [[gnu::always_inline]] static inline bool run_block(const unsigned char* u, unsigned carry,
                                                        RunBlock& b) {
        b.v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        b.tail_bytes = _mm_cmpeq_epi8(_mm_and_si128(b.v, _mm_set1_epi8(static_cast<char>(0xC0))),
                                      _mm_set1_epi8(static_cast<char>(0x80)));
        b.lead_bytes = _mm_cmpeq_epi8(b.v, _mm_set1_epi8(static_cast<char>(0xC3)));
        b.tails = static_cast<unsigned>(_mm_movemask_epi8(b.tail_bytes));
        const auto leads = static_cast<unsigned>(_mm_movemask_epi8(b.lead_bytes));
        b.straddles = leads >> 15;
        return (leads | b.tails) == static_cast<unsigned>(_mm_movemask_epi8(b.v)) &&
               b.tails == (((leads << 1) | carry) & 0xFFFFu) &&
               (b.straddles == 0 || (u[16] & 0xC0) == 0x80);
    }

    // Blocks of 16 bytes from p[i] of ASCII and the letters from U+00C0 to
    // U+00FF encoded at to[w], as latin1_block writes one, for as long as
    // they come and reach no nearer than 34 bytes to the end, n. Where the
    // next block starts never waits on this one's bytes: a letter whose tail
    // begins the next block is written here, from that tail, and the next
    // leaves its first byte out. Whether it took any.
    static bool latin1_run(const char* p, std::size_t n, std::size_t& i, char* to, std::size_t& w) {
        const std::size_t start = i;
        std::size_t at = i, out_at = w;
        unsigned carry = 0;  // the block's first byte is the tail of a letter written
        for (; at + 34 <= n; at += 16) {
            const unsigned char* const u = reinterpret_cast<const unsigned char*>(p + at);
            RunBlock b;
            if (!run_block(u, carry, b)) break;
            const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(b.lead_bytes));
            const unsigned straddles = b.straddles;
            const __m128i tail_sums =
                _mm_sad_epu8(_mm_and_si128(b.tail_bytes, _mm_set1_epi8(1)), _mm_setzero_si128());
            const auto count = static_cast<std::size_t>(_mm_cvtsi128_si32(tail_sums) +
                                                        _mm_extract_epi16(tail_sums, 4));
            char* const out = to + out_at;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + carry)));
            // Every lead is C3: the letter is U+00C0 and its tail's low bits.
            const std::uint8_t* const letters_c0 = cp850_bytes.data() + 0xC0;
            auto letter = [&](unsigned j, std::size_t before) {
                out[j - before] = static_cast<char>(letters_c0[u[j + 1] & 0x3F]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j - before + 1),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + j + 2)));
            };
            // As in latin1_block, the first two whether there are any or not;
            // one that is none writes past the block's bytes, at most `count`
            // before its end.
            const std::size_t letters = count - carry + straddles;
            unsigned m = leads;
            letter(static_cast<unsigned>(std::countr_zero(m | 0x10000u)), carry);
            m &= m - 1;
            letter(static_cast<unsigned>(std::countr_zero(m | 0x10000u)),
                   std::min<std::size_t>(carry + (letters != 0), count));
            m &= m - 1;
            for (std::size_t before = carry + 2; m != 0; m &= m - 1, ++before)
                letter(static_cast<unsigned>(std::countr_zero(m)), before);
            out_at += 16 - count;
            carry = straddles;
        }
        i = at + carry;
        w = out_at;
        return i != start;
    }

#if defined(__x86_64__)
    // Per 8 lanes, the lanes a half-block keeps (those not marked in the
    // mask, its tails) in order, as a shuffle of that half; their number in
    // byte 15.
    struct KeptLanes {
        alignas(16) unsigned char of[256][16];
    };
    static constexpr KeptLanes make_kept_lanes() {
        KeptLanes k{};
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned char kept = 0;
            for (unsigned char& lane : k.of[mask]) lane = 0x80;  // a zero
            for (unsigned lane = 0; lane < 8; ++lane)
                if (!(mask >> lane & 1)) k.of[mask][kept++] = static_cast<unsigned char>(lane);
            k.of[mask][15] = kept;
        }
        return k;
    }
    static constexpr KeptLanes kept_lanes = make_kept_lanes();

    // latin1_run with the processor's byte shuffles: each block's letters
    // looked up at once, from the byte after each lead, and its tails left
    // out by a shuffle of each half, so that a block costs the same however
    // many letters it has. Reaches 17 bytes from a block's start.
    [[gnu::target("ssse3")]] static bool latin1_run_shuffled(const char* p, std::size_t n,
                                                             std::size_t& i, char* to,
                                                             std::size_t& w) {
        const std::size_t start = i;
        std::size_t at = i, out_at = w;
        unsigned carry = 0;  // the block's first byte is the tail of a letter written
        // The page's bytes of U+00C0 to U+00FF, 16 to a register.
        const std::uint8_t* const letters_c0 = cp850_bytes.data() + 0xC0;
        const __m128i page[4] = {
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters_c0)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters_c0 + 16)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters_c0 + 32)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters_c0 + 48))};
        const __m128i low_six = _mm_set1_epi8(0x3F), low_four = _mm_set1_epi8(0x0F);
        for (; at + 17 <= n; at += 16) {
            const unsigned char* const u = reinterpret_cast<const unsigned char*>(p + at);
            RunBlock b;
            if (!run_block(u, carry, b)) break;
            const __m128i v = b.v, lead_bytes = b.lead_bytes;
            const unsigned tails = b.tails, straddles = b.straddles;
            // Each lane's letter, were it a lead: the page's byte of the low
            // six bits of the byte after it.
            const __m128i index =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 1)), low_six);
            const __m128i low = _mm_and_si128(index, low_four);
            const __m128i high = _mm_and_si128(_mm_srli_epi16(index, 4), _mm_set1_epi8(3));
            __m128i letters = _mm_setzero_si128();
            for (int k = 0; k < 4; ++k)
                letters = _mm_or_si128(
                    letters,
                    _mm_and_si128(_mm_shuffle_epi8(page[k], low),
                                  _mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(k)))));
            const __m128i bytes =
                _mm_or_si128(_mm_and_si128(lead_bytes, letters), _mm_andnot_si128(lead_bytes, v));
            const unsigned char* const kept_low = kept_lanes.of[tails & 0xFFu];
            const unsigned char* const kept_high = kept_lanes.of[tails >> 8];
            char* const out = to + out_at;
            _mm_storel_epi64(
                reinterpret_cast<__m128i*>(out),
                _mm_shuffle_epi8(bytes,
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(kept_low))));
            _mm_storel_epi64(
                reinterpret_cast<__m128i*>(out + kept_low[15]),
                _mm_shuffle_epi8(_mm_srli_si128(bytes, 8),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(kept_high))));
            out_at += std::size_t{kept_low[15]} + kept_high[15];
            carry = straddles;
        }
        i = at + carry;
        w = out_at;
        return i != start;
    }
#endif

    // The last bytes of a text, fewer than a block reads, as blocks: copied
    // into zeros that let the blocks read on (a zero is ASCII, one byte
    // each, and is taken back off the count), rather than a character at a
    // time. From p[i] on, to n; stops where a block is of anything else.
    template <bool write>
    static void latin1_tail(const char* p, std::size_t& i, std::size_t n, char* to,
                            std::size_t& w) {
        constexpr std::size_t room = 2 * block_reach<write> + 16;
        alignas(16) char in[room] = {};
        alignas(16) char out[write ? room : 1];
        const std::size_t left = n - i;
        std::memcpy(in, p + i, left);
        std::size_t read = 0, written = 0;
        while (read < left && latin1_block<write>(in, read, out, written)) {}
        if (read > left) {  // the last block ran into the zeros
            written -= read - left;
            read = left;
        }
        if constexpr (write) std::memcpy(to + w, out, written);
        i += read;
        w += written;
    }
#endif

    // The bytes of `utf8` into `to` (which has room for as many), when
    // `write`; their number.
    template <bool write>
    static Scanned encode(std::string_view utf8, char* to, [[maybe_unused]] bool shuffles) {
        constexpr std::uint64_t highs = 0x8080808080808080u;
        const std::size_t n = utf8.size();
        const char* const p = utf8.data();
        std::size_t i = 0, w = 0;  // read, written; w <= i, so a store at w has room
#if defined(__SSE2__)
        bool tail_tried = false;
#endif
        while (i < n) {
            // A step at a time up to the next other byte: the next place does
            // not wait on the bytes. Labels have an accented letter every
            // score of bytes or so, so a longer step would mostly stop short.
#if defined(__SSE2__)
            if constexpr (write) {
#if defined(__x86_64__)
                if (blocks && shuffles) {
                    if (i + 17 <= n && latin1_run_shuffled(p, n, i, to, w)) continue;
                } else
#endif
                    if (blocks && i + block_reach<write> <= n && latin1_run(p, n, i, to, w))
                    continue;
            } else {
                if (blocks && i + block_reach<write> <= n && latin1_block<write>(p, i, to, w))
                    continue;
            }
            if (blocks && i + block_reach < write >> n && !tail_tried) {
                tail_tried = true;
                latin1_tail<write>(p, i, n, to, w);
                continue;
            }
            if (blocks && i + 16 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                if constexpr (write) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + w), v);
                const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
                const std::size_t ascii =
                    high != 0 ? static_cast<std::size_t>(std::countr_zero(high)) : 16;
                i += ascii;
                w += ascii;
                if (ascii == 16) continue;
            } else
#endif
                if (i + 8 <= n) {
                std::uint64_t x;
                std::memcpy(&x, p + i, 8);
                if constexpr (write) std::memcpy(to + w, &x, 8);
                const std::uint64_t high = x & highs;
                const std::size_t ascii =
                    high != 0 ? static_cast<std::size_t>(std::countr_zero(high)) / 8 : 8;
                i += ascii;
                w += ascii;
                if (ascii == 8) continue;
            } else {
                for (; i < n && static_cast<unsigned char>(p[i]) < 0x80; ++i, ++w)
                    if constexpr (write) to[w] = p[i];
                if (i == n) break;
            }
            const auto lead = static_cast<unsigned char>(p[i]);
            if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n &&
                (static_cast<unsigned char>(p[i + 1]) & 0xC0) == 0x80) {
                // U+0080 to U+07FF: in the table, where 0 is a character it lacks.
                static_assert(cp850_table_end > 0x7FF);
                const std::uint8_t b = cp850_bytes[static_cast<std::size_t>(
                    (lead & 0x1F) << 6 | (static_cast<unsigned char>(p[i + 1]) & 0x3F))];
                if (b != 0) {
                    if constexpr (write) to[w] = static_cast<char>(b);
                    ++w;
                    i += 2;
                    continue;
                }
            }
            const CodePoint c = decode_utf8(utf8, i);
            if (c.length == 0) return Scanned{i, w, true, true, 0};
            const std::optional<unsigned char> b = cp850_byte(c.value);
            if (!b) return Scanned{i, w, true, false, c.value};
            if constexpr (write) to[w] = static_cast<char>(*b);
            ++w;
            i += c.length;
        }
        return Scanned{i, w};
    }
};

using Cp850Encoder = Cp850Steps<true>;

class PassThrough : public TextEncoder {
public:
    void encode_into(std::string_view utf8, std::string& out) const override {
        check_utf8(utf8);  // the bytes are kept as UTF-8, so they must be UTF-8
        out.append(utf8);
    }
    std::size_t encode_to(std::string_view utf8, char* to) const override {
        check_utf8(utf8);
        if (!utf8.empty()) std::memcpy(to, utf8.data(), utf8.size());
        return utf8.size();
    }
    bool encodes_in_place() const override { return true; }
    bool keeps_ascii() const override { return true; }
    bool shared_by_threads() const override { return true; }
};

class IconvEncoder;  // where iconv is
#if !defined(_WIN32)
class IconvEncoder : public TextEncoder {
public:
    explicit IconvEncoder(const std::string& name)
        : name_(name),
          iconv_(name, "UTF-8", "unknown encoding " + name + " (iconv knows no such code page)") {
        if (!one_byte_per_character()) {
            throw std::runtime_error("encoding " + name +
                                     " is not a code page of one byte per character, as labels "
                                     "are ('none' keeps the UTF-8 bytes as they are)");
        }
    }

    void encode_into(std::string_view utf8, std::string& out) const override {
        check_utf8(utf8);  // invalid UTF-8 is named as such, before iconv sees it
        iconv_.convert_all(utf8, out, [&](std::size_t at) -> std::size_t {
            const char32_t c = decode_utf8(utf8, at).value;
            throw EncodingError(at,
                                "character " + code_point_name(c) + " has no place in " + name_);
        });
    }

private:
    // Each probe character the code page holds takes one byte, with no mark
    // before it and no shift after it (UTF-16 and UTF-8 fail, CP437 passes).
    // The probes are Latin, kana, Han and Hangul, as a double-byte page may
    // hold only some of them.
    bool one_byte_per_character() const {
        for (const char* probe :
             {"A", "0", " ", "\xC3\xA9", "\xE3\x81\x82", "\xE4\xB8\xAD", "\xED\x95\x9C"}) {
            iconv_.reset();
            std::string input = probe;
            char* in = input.data();
            std::size_t in_left = input.size();
            char buffer[64];
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            if (iconv_.convert(&in, &in_left, &o, &o_left) == static_cast<std::size_t>(-1))
                continue;
            iconv_.finish(&o, &o_left);
            // Nothing at all for a character the page drops (//IGNORE), but never for A.
            if (o - buffer > 1 || (o == buffer && input == "A")) return false;
        }
        return true;
    }

    std::string name_;
    IconvConversion iconv_;
};
#endif

}  // namespace

bool all_ascii(std::string_view text) {
    return first_non_ascii(text.data(), text.size()) == text.size();
}

std::unique_ptr<TextEncoder> make_word_step_cp850_encoder() {
    return std::make_unique<Cp850Steps<false>>();
}

std::unique_ptr<TextEncoder> make_unshuffled_cp850_encoder() {
    return std::make_unique<Cp850Steps<true>>(false);
}

std::unique_ptr<TextEncoder> make_encoder(const std::string& name) {
    return make_coder<TextEncoder, PassThrough, Cp850Encoder, IconvEncoder>(name);
}

}  // namespace wk3export
