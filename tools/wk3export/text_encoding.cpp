/*
 * Turns UTF-8 into the bytes of a named encoding, with the encoder chosen by make_encoder: a plain
 * copy, a built-in CP850 table or, outside Windows, iconv. The two converting encoders decode the
 * whole text before they convert it, and throw EncodingError with a byte offset into the UTF-8 for
 * an invalid sequence or a character the encoding lacks. The plain copy checks nothing.
 */
#include "tools/wk3export/text_encoding.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "tools/wk3export/cp850.h"

#if !defined(_WIN32)
#include <iconv.h>
#endif

namespace wk3export {
namespace {

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char above 127 may have.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string code_point_name(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Every code point of the text, checked; returns them with their byte offsets.
struct Decoded {
    char32_t value;
    std::size_t offset;
};
std::vector<Decoded> decode_all(std::string_view utf8) {
    std::vector<Decoded> out;
    for (std::size_t i = 0; i < utf8.size();) {
        CodePoint c = decode_utf8(utf8, i);
        // Length 0 marks an invalid sequence; without the throw, i would stand still and the loop
        // would not end.
        if (c.length == 0) throw EncodingError(i, "invalid UTF-8");
        out.push_back({c.value, i});
        i += c.length;
    }
    return out;
}

class Cp850Encoder : public TextEncoder {
public:
    std::string encode(std::string_view utf8) const override {
        std::string out;
        for (const Decoded& c : decode_all(utf8)) {
            std::optional<unsigned char> b = cp850_byte(c.value);
            // The offset counts bytes, not characters: after "aé" the next character is at 3.
            if (!b)
                throw EncodingError(
                    c.offset, "character " + code_point_name(c.value) + " has no place in CP850");
            out += static_cast<char>(*b);
        }
        return out;
    }
};

class PassThrough : public TextEncoder {
public:
    std::string encode(std::string_view utf8) const override { return std::string(utf8); }
};

#if !defined(_WIN32)
class IconvEncoder : public TextEncoder {
public:
    explicit IconvEncoder(const std::string& name) : name_(name) {
        cd_ = iconv_open(name.c_str(), "UTF-8");
        // iconv_open reports failure as -1, not null. Throwing here means the destructor does not
        // run, so iconv_close never gets that value.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("unknown encoding " + name +
                                     " (iconv knows no such code page)");
    }
    ~IconvEncoder() override { iconv_close(cd_); }
    // A copy would close the same descriptor twice.
    IconvEncoder(const IconvEncoder&) = delete;
    IconvEncoder& operator=(const IconvEncoder&) = delete;

    std::string encode(std::string_view utf8) const override {
        decode_all(utf8);  // invalid UTF-8 is named as such, before iconv sees it
        // Puts the descriptor back to its initial state, which an earlier text that ended in a
        // throw may have left changed. As that state is shared by all calls, one encoder must not
        // run two of them at once.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // iconv wants a pointer to non-const input, hence the copy.
        std::vector<char> input(utf8.begin(), utf8.end());
        char* in = input.data();
        std::size_t in_left = input.size();
        char buffer[1024];
        while (in_left > 0) {
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            std::size_t r = iconv(cd_, &in, &in_left, &o, &o_left);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            // E2BIG only means that the buffer is full: its bytes are already appended and in has
            // moved on, so the next round continues from there. An output of 3000 bytes takes at
            // least three rounds.
            if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // On other errors iconv leaves in at the character it could not convert.
            std::size_t at = static_cast<std::size_t>(in - input.data());
            char32_t c = decode_utf8(utf8, at).value;
            throw EncodingError(at,
                                "character " + code_point_name(c) + " has no place in " + name_);
        }
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        // With no input, iconv writes whatever bytes a stateful encoding needs to return to its
        // initial state.
        iconv(cd_, nullptr, nullptr, &o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        return out;
    }

private:
    std::string name_;
    iconv_t cd_;
};
#endif

bool built_in_cp850(const std::string& upper_name) {
    return upper_name == "CP850" || upper_name == "IBM850" || upper_name == "850";
}

}  // namespace

std::unique_ptr<TextEncoder> make_encoder(const std::string& name) {
    // The upper-case form serves the comparisons only; iconv gets the name as it was given.
    std::string u = upper(name);
    if (u == "NONE") return std::make_unique<PassThrough>();
    if (built_in_cp850(u)) return std::make_unique<Cp850Encoder>();
#if defined(_WIN32)
    throw std::runtime_error("encoding " + name +
                             " is not available in this build: only CP850 and none");
#else
    return std::make_unique<IconvEncoder>(name);
#endif
}

}  // namespace wk3export
