#include "core/encoding/text_encoding.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/byte_scan.h"
#include "common/text.h"
#include "core/encoding/code_page_choice.h"
#include "core/encoding/cp850.h"
#include "core/encoding/iconv_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Runs of ASCII are copied as they are, eight bytes at a time; each other
// character is looked up, a two-byte one (the accented letters) read here.
// The output is written in place: it has a byte at most for each input byte.
class Cp850Encoder : public TextEncoder {
public:
    void encode_into(std::string_view utf8, std::string& out) const override {
        const std::size_t start = out.size();
        out.resize(start + utf8.size());
        std::size_t written = 0;
        try {
            written = encode<true>(utf8, out.data() + start);
        } catch (const Refused& r) {
            out.resize(start + r.written);
            r.throw_it(utf8);
        }
        out.resize(start + written);
    }
    // One byte for each character, once each is known to have one.
    std::size_t encoded_size(std::string_view utf8, std::string&) const override {
        std::size_t characters = 0;
        const std::size_t start = latin1_start(utf8, characters);
        try {
            return characters + encode<false>(utf8.substr(start), nullptr);
        } catch (const Refused& r) {
            r.throw_it(utf8, start);
        }
    }
    bool keeps_ascii() const override { return true; }
    bool shared_by_threads() const override { return true; }

private:
    // Where the encoding stopped, and why, with the bytes written before it.
    struct Refused {
        std::size_t at, written;
        bool invalid;
        char32_t character;
        // `utf8` whole; the encoding began at byte `from` of it.
        [[noreturn]] void throw_it(std::string_view utf8, std::size_t from = 0) const {
            if (invalid) throw EncodingError(from + at, "invalid UTF-8", true);
            check_utf8(utf8);  // invalid UTF-8 further on is named first
            throw EncodingError(
                from + at, "character " + code_point_name(character) + " has no place in CP850");
        }
    };

    // The longest start of `utf8`, in blocks of 16 bytes (15 where a character
    // would straddle the block's end), of ASCII and two-byte characters from
    // U+00A0 to U+00FF, every one of which the page has: its bytes, and
    // `characters` its characters. What labels mostly are, measured a block at
    // a time; 0 where the processor's vectors are not at hand.
    static std::size_t latin1_start(std::string_view utf8, std::size_t& characters) {
        std::size_t i = 0;
#if defined(__SSE2__)
        const char* const p = utf8.data();
        const std::size_t n = utf8.size();
        const __m128i top_two = _mm_set1_epi8(static_cast<char>(0xC0));
        const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i latin1_high = _mm_set1_epi8(static_cast<char>(0xA0));
        auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
        // The block and the bytes after each of its bytes, both whole in the text.
        while (i + 17 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned high = mask(v);
            if (high == 0) {
                characters += 16;
                i += 16;
                continue;
            }
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i tail_bytes = _mm_cmpeq_epi8(_mm_and_si128(v, top_two), continuation);
            const unsigned tails = mask(tail_bytes);
            const unsigned next_tail =
                mask(_mm_cmpeq_epi8(_mm_and_si128(next, top_two), continuation));
            const unsigned next_from_a0 =
                mask(_mm_cmpeq_epi8(_mm_max_epu8(next, latin1_high), next));
            // C3 80 to C3 BF are U+00C0 to U+00FF; C2 A0 to C2 BF U+00A0 to U+00BF.
            const unsigned leads =
                (mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC3)))) & next_tail) |
                (mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC2)))) & next_tail &
                 next_from_a0);
            // Every other byte a lead of those, or the tail right after one.
            if ((leads | tails) != high || tails != ((leads << 1) & 0xFFFFu)) break;
            // A character per byte but its tails, counted by summing a 1 for
            // each (a lead in the last byte has its tail in the next block).
            const __m128i tail_sums =
                _mm_sad_epu8(_mm_and_si128(tail_bytes, _mm_set1_epi8(1)), _mm_setzero_si128());
            const auto tail_count = static_cast<std::size_t>(_mm_cvtsi128_si32(tail_sums) +
                                                             _mm_extract_epi16(tail_sums, 4));
            const bool straddles = (leads & 0x8000u) != 0;
            characters += (straddles ? 15 : 16) - tail_count;
            i += straddles ? 15 : 16;
        }
#else
        (void)utf8;
        (void)characters;
#endif
        return i;
    }

    // The bytes of `utf8` into `to` (which has room for as many), when
    // `write`; their number.
    template <bool write>
    static std::size_t encode(std::string_view utf8, char* to) {
        constexpr std::uint64_t highs = 0x8080808080808080u;
        const std::size_t n = utf8.size();
        const char* const p = utf8.data();
        std::size_t i = 0, w = 0;  // read, written
        while (i < n) {
            // A word at a time up to the next other byte: the next place does
            // not wait on the bytes. Labels have an accented letter every
            // score of bytes or so, so a longer step would mostly stop short.
            if (i + 8 <= n) {
                std::uint64_t x;
                std::memcpy(&x, p + i, 8);
                if constexpr (write) std::memcpy(to + w, &x, 8);  // w <= i: there is room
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
            if (c.length == 0) throw Refused{i, w, true, 0};
            const std::optional<unsigned char> b = cp850_byte(c.value);
            if (!b) throw Refused{i, w, false, c.value};
            if constexpr (write) to[w] = static_cast<char>(*b);
            ++w;
            i += c.length;
        }
        return w;
    }
};

class PassThrough : public TextEncoder {
public:
    void encode_into(std::string_view utf8, std::string& out) const override {
        check_utf8(utf8);  // the bytes are kept as UTF-8, so they must be UTF-8
        out.append(utf8);
    }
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
        iconv_.reset();
        std::vector<char> input(utf8.begin(), utf8.end());
        char* in = input.data();
        std::size_t in_left = input.size();
        char buffer[1024];
        while (in_left > 0) {
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            std::size_t r = iconv_.convert(&in, &in_left, &o, &o_left);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // All of it taken: what failed was dropped, as NAME//IGNORE asks.
            if (in_left == 0) break;
            std::size_t at = static_cast<std::size_t>(in - input.data());
            char32_t c = decode_utf8(utf8, at).value;
            throw EncodingError(at,
                                "character " + code_point_name(c) + " has no place in " + name_);
        }
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        iconv_.finish(&o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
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

std::unique_ptr<TextEncoder> make_encoder(const std::string& name) {
    return make_coder<TextEncoder, PassThrough, Cp850Encoder, IconvEncoder>(name);
}

}  // namespace wk3export
