#include "tools/wk3export/input/input_decoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <tuple>

#include "common/text.h"
#include "core/encoding/cp1252.h"
#include "core/encoding/iconv_conversion.h"
#include "core/encoding/utf8.h"

namespace wk3export {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string hex_byte(unsigned char b) { return "0x" + common::hex(b, 2, common::HexCase::upper); }

// Keeps the offset and line of what has been decoded, for the errors.
class Progress {
public:
    void passed(std::string_view decoded, std::size_t input_bytes) {
        for (char c : decoded) lines_ += c == '\n';
        offset_ += input_bytes;
    }
    [[noreturn]] void fail(std::size_t ahead, const std::string& what) const {
        throw DecodingError(offset_ + ahead, lines_ + 1, what);
    }

private:
    std::size_t offset_ = 0;
    int lines_ = 0;
};

// Keeps no Progress, as it refuses nothing; both decoded_source() and decoded_input() ask
// pass_through() and then skip decode().
class Utf8Input : public InputDecoder {
public:
    bool pass_through() const override { return true; }
    void decode(std::string_view bytes, std::string& out) override { out.append(bytes); }
    void finish() override {}
};

// One byte, one character: the code page's table of the upper half.
class SingleByteInput : public InputDecoder {
public:
    SingleByteInput(std::string name, const char32_t* upper_half)
        : name_(std::move(name)), upper_half_(upper_half) {}
    void decode(std::string_view bytes, std::string& out) override {
        std::size_t start = out.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            // The table starts at byte 0x80, so 0x93 is looked up at index 0x13.
            char32_t c = b < 0x80 || !upper_half_ ? b : upper_half_[b - 0x80];
            // Zero stands for no character, so a NUL byte is refused here as well as a zero entry
            // of the table.
            if (c == 0) {
                // Counts this piece up to the bad byte first, so that the error needs no distance
                // ahead.
                progress_.passed(std::string_view(out).substr(start), i);
                progress_.fail(0, "byte " + hex_byte(b) + " is no character in " + name_);
            }
            append_utf8(c, out);
        }
        progress_.passed(std::string_view(out).substr(start), bytes.size());
    }
    void finish() override {}

private:
    std::string name_;
    const char32_t* upper_half_;  // none: ISO-8859-1, the byte is the code point
    Progress progress_;
};

// UTF-16 or UTF-32 in either byte order, built in for the files a byte-order
// mark announces (also where there is no iconv).
class UnicodeUnitsInput : public InputDecoder {
public:
    UnicodeUnitsInput(std::string name, std::size_t unit, bool little)
        : name_(std::move(name)), unit_(unit), little_(little) {}
    void decode(std::string_view bytes, std::string& out) override {
        const std::size_t start = out.size();
        // Work goes on in pending_ so that a unit cut by the last piece is joined to its remaining
        // bytes.
        pending_.append(bytes);
        std::size_t at = 0;
        for (; at + unit_ <= pending_.size(); at += unit_) {
            char32_t c = unit_value(at);
            if (unit_ == 2 && c >= 0xD800 && c <= 0xDBFF) {
                // Leaving before `at` moves on keeps the high surrogate in pending_ for the next
                // call.
                if (at + 4 > pending_.size()) break;  // its pair comes with the next piece
                const char32_t low = unit_value(at + 2);
                if (low < 0xDC00 || low > 0xDFFF) fail_at(out, start, at);
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
                fail_at(out, start, at);
            }
            // Only the first character can be a byte-order mark; a later U+FEFF is kept as text.
            if (!started_ && c == 0xFEFF) {
                started_ = true;
                continue;
            }
            started_ = true;
            append_utf8(c, out);
        }
        // Counts whole characters only, so offset_ stays the input offset of pending_[0];
        // fail_at() relies on that.
        progress_.passed(std::string_view(out).substr(start), at);
        pending_.erase(0, at);
    }
    void finish() override {
        if (!pending_.empty()) progress_.fail(0, "the input ends inside a character of " + name_);
    }

private:
    char32_t unit_value(std::size_t at) const {
        char32_t v = 0;
        for (std::size_t i = 0; i < unit_; ++i) {
            const auto b = static_cast<unsigned char>(pending_[at + (little_ ? unit_ - 1 - i : i)]);
            v = v << 8 | b;
        }
        return v;
    }
    // The unit at `at` of pending_ is no character (or no pair's start): named
    // by its value, as its first byte may be any.
    [[noreturn]] void fail_at(const std::string& out, std::size_t start, std::size_t at) {
        progress_.passed(std::string_view(out).substr(start), 0);
        const char32_t v = unit_value(at);
        const std::string unit =
            "unit 0x" + common::hex(v, static_cast<int>(2 * unit_), common::HexCase::upper);
        progress_.fail(at, unit_ == 2 ? unit + " is a surrogate without its pair in " + name_
                                      : unit + " is no character in " + name_);
    }

    std::string name_;
    std::size_t unit_;  // 2 or 4 bytes
    bool little_;
    std::string pending_;  // a cut unit, or a surrogate waiting for its pair
    bool started_ = false;
    Progress progress_;
};

#if !defined(_WIN32)
class IconvInput : public InputDecoder {
public:
    explicit IconvInput(const std::string& name)
        : name_(name),
          iconv_("UTF-8", name,
                 "unknown input encoding " + name + " (iconv knows no such encoding)") {}

    void decode(std::string_view bytes, std::string& out) override {
        std::size_t start = out.size();
        pending_.append(bytes);
        // iconv moves `in` through pending_ itself, so pending_ must not change until the loop is
        // over.
        char* in = pending_.data();
        std::size_t in_left = pending_.size();
        while (in_left > 0) {
            char buffer[4096];
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            std::size_t r = iconv_.convert(&in, &in_left, &o, &o_left);
            // Saved at once, before the appending below can overwrite errno.
            int error = errno;
            std::string_view produced(buffer, static_cast<std::size_t>(o - buffer));
            out.append(produced);
            std::size_t used = static_cast<std::size_t>(in - pending_.data());
            // `used` counts from the start of pending_, so only the growth since the last round is
            // added: 4000, then 7000, passes 3000.
            progress_.passed(produced, used - counted_);
            counted_ = used;
            // E2BIG only means that the output buffer is full; the next round goes on from `in`
            // with an empty one.
            if (r != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            if (error == EINVAL) break;  // a character cut at the piece's end
            progress_.fail(0, "byte " + hex_byte(static_cast<unsigned char>(*in)) +
                                  " is no character in " + name_);
        }
        // What remains is at most a cut character, which the next piece completes or finish()
        // reports.
        pending_.erase(0, counted_);
        counted_ = 0;
        // iconv may hand on the input's byte-order mark as text, so the first output is checked
        // for it, once.
        if (!started_ && out.size() > start) {
            started_ = true;
            if (std::string_view(out).substr(start, byte_order_mark.size()) == byte_order_mark)
                out.erase(start, byte_order_mark.size());
        }
    }

    void finish() override {
        if (!pending_.empty()) progress_.fail(0, "the input ends inside a character of " + name_);
    }

private:
    std::string name_;
    IconvConversion iconv_;
    std::string pending_;      // input not yet decoded
    std::size_t counted_ = 0;  // bytes of pending_ already decoded
    bool started_ = false;     // some text has been decoded
    Progress progress_;
};
#endif

class DecodedSource : public ByteSource {
public:
    DecodedSource(std::unique_ptr<ByteSource> source, std::string encoding)
        : source_(std::move(source)),
          encoding_(std::move(encoding)),
          decoder_(make_input_decoder(encoding_)),
          block_(1u << 16) {}

    std::size_t read(char* into, std::size_t n) override {
        // A block may decode to nothing, such as a lone mark or half a character. Returning 0 then
        // would look like the end of the input, so reading goes on until there is text or the
        // source ends.
        while (at_ == decoded_.size() && !ended_) {
            decoded_.clear();
            at_ = 0;
            std::size_t got = source_->read(block_.data(), block_.size());
            if (got == 0) {
                decoder_->finish();
                ended_ = true;
            } else {
                decoder_->decode(std::string_view(block_.data(), got), decoded_);
            }
        }
        std::size_t give = std::min(n, decoded_.size() - at_);
        decoded_.copy(into, give, at_);
        at_ += give;
        return give;
    }

    void rewind() override {
        source_->rewind();
        // A new decoder, because the old one holds the last pass's cut bytes, offset, line count
        // and mark state.
        decoder_ = make_input_decoder(encoding_);
        decoded_.clear();
        at_ = 0;
        ended_ = false;
    }

    void check_unchanged() override { source_->check_unchanged(); }

private:
    std::unique_ptr<ByteSource> source_;
    // Must stay declared before decoder_, which is initialized from it.
    std::string encoding_;
    std::unique_ptr<InputDecoder> decoder_;
    std::vector<char> block_;
    std::string decoded_;  // decoded, from at_ not yet read
    std::size_t at_ = 0;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> decoded_source(std::unique_ptr<ByteSource> source,
                                           const std::string& encoding) {
    // This decoder is made only to be asked, but an unusable name already throws here, before
    // anything is read.
    if (make_input_decoder(encoding)->pass_through()) return source;
    return std::make_unique<DecodedSource>(std::move(source), encoding);
}

std::unique_ptr<InputDecoder> make_input_decoder(const std::string& name) {
    // Built-in names match in either case, while iconv gets the name as it was given. Plain
    // "UTF-16" matches none of them and goes on to iconv.
    std::string u = common::upper(name);
    if (u == "UTF-8" || u == "UTF8") return std::make_unique<Utf8Input>();
    if (u == "ISO-8859-1" || u == "ISO8859-1" || u == "LATIN1" || u == "L1")
        return std::make_unique<SingleByteInput>("ISO-8859-1", nullptr);
    if (u == "CP1252" || u == "WINDOWS-1252")
        return std::make_unique<SingleByteInput>("CP1252", cp1252_upper_half);
    for (const auto& [unicode, unit, little] :
         {std::tuple{"UTF-16LE", 2, true}, std::tuple{"UTF-16BE", 2, false},
          std::tuple{"UTF-32LE", 4, true}, std::tuple{"UTF-32BE", 4, false}})
        if (u == unicode)
            return std::make_unique<UnicodeUnitsInput>(unicode, static_cast<std::size_t>(unit),
                                                       little);
#if defined(_WIN32)
    throw std::runtime_error("input encoding " + name +
                             " is not available in this build: only UTF-8, ISO-8859-1 and CP1252");
#else
    return std::make_unique<IconvInput>(name);
#endif
}

std::span<const std::string_view> built_in_input_encodings() {
    static constexpr std::string_view names[] = {"UTF-8", "ISO-8859-1", "CP1252"};
    return names;
}

std::string byte_order_mark_encoding(ByteSource& source) {
    unsigned char b[4] = {};
    const std::size_t n = read_up_to(source, reinterpret_cast<char*>(b), sizeof b);
    source.rewind();
    // UTF-32LE first: its mark begins with UTF-16LE's.
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return "UTF-32LE";
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return "UTF-32BE";
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return "UTF-16LE";
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return "UTF-16BE";
    return {};
}

std::string nul_pattern_encoding(ByteSource& source) {
    std::string b(4096, '\0');
    const std::size_t n = read_up_to(source, b.data(), b.size());
    source.rewind();
    // Units of two or four bytes whose high bytes are NUL in nearly all of
    // them and whose low byte is NUL in nearly none: a few characters beyond
    // Latin-1 may stand among them, a NUL character may not.
    for (const auto& [name, unit, low] :
         {std::tuple{"UTF-32LE", 4u, 0u}, std::tuple{"UTF-32BE", 4u, 3u},
          std::tuple{"UTF-16LE", 2u, 0u}, std::tuple{"UTF-16BE", 2u, 1u}}) {
        const std::size_t units = n / unit;
        if (units < 2) continue;
        std::size_t high_nul = 0, low_nul = 0;
        for (std::size_t u = 0; u < units; ++u) {
            const char* at = b.data() + u * unit;
            bool high = true;
            for (std::size_t i = 0; i < unit; ++i)
                if (i != low && at[i] != '\0') high = false;
            high_nul += high;
            low_nul += at[low] == '\0';
        }
        if (low_nul == 0 && high_nul * 8 >= units * 7) return name;
    }
    return {};
}

// Needs a fresh decoder, since finish() ends its pass.
std::string decoded_input(InputDecoder& decoder, std::string_view bytes) {
    std::string out;
    if (decoder.pass_through()) {
        out.assign(bytes);
    } else {
        decoder.decode(bytes, out);
        decoder.finish();
    }
    // Passed-through UTF-8 still has its mark here, as no decoder has looked at it.
    if (std::string_view(out).substr(0, byte_order_mark.size()) == byte_order_mark)
        out.erase(0, byte_order_mark.size());
    return out;
}

}  // namespace wk3export
