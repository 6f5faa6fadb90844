// Converting the CSV's UTF-8 text to the code page the worksheet's labels are
// read in. WK3 readers decode labels with the IBM PC code pages, so CP850 is
// built in and the default; iconv supplies the others where it exists.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wk3export {

// Text that cannot be converted; offset is the byte of the input where it starts.
struct EncodingError : std::runtime_error {
    EncodingError(std::size_t at, const std::string& what, bool invalid = false)
        : std::runtime_error(what), offset(at), invalid_utf8(invalid) {}
    std::size_t offset;
    bool invalid_utf8;  // else a character the code page lacks
};

class TextEncoder {
public:
    virtual ~TextEncoder() = default;
    // Appends the bytes of `utf8` in the target encoding to `out`; throws
    // EncodingError (out then holds a part of them).
    virtual void encode_into(std::string_view utf8, std::string& out) const = 0;
    // The number of bytes encode_into would append, with its refusals;
    // `scratch` may be used for them.
    virtual std::size_t encoded_size(std::string_view utf8, std::string& scratch) const {
        scratch.clear();
        encode_into(utf8, scratch);
        return scratch.size();
    }
    // Writes the bytes of `utf8` in the target encoding at `to`, which has
    // room for utf8.size() bytes, and returns their number; throws
    // EncodingError. Only where encodes_in_place(): others append to a string.
    virtual std::size_t encode_to(std::string_view utf8, char* to) const {
        std::string out;
        encode_into(utf8, out);
        if (out.size() > utf8.size()) throw EncodingError(0, "the text grew in its code page");
        std::memcpy(to, out.data(), out.size());
        return out.size();
    }
    // Whether the text never has more bytes in the code page than in UTF-8,
    // so that encode_to may write where the row holds it.
    virtual bool encodes_in_place() const { return false; }
    // Whether ASCII text comes out byte for byte as it went in.
    virtual bool keeps_ascii() const { return false; }
    // Whether threads may use it at once: it keeps no state between calls.
    virtual bool shared_by_threads() const { return false; }

    std::string encode(std::string_view utf8) const {
        std::string out;
        encode_into(utf8, out);
        return out;
    }
};

// Whether every byte is below 0x80.
bool all_ascii(std::string_view text);

constexpr const char* default_encoding = "CP850";

// "CP850" (also IBM850, 850; built in), "none" (bytes passed through), or any
// name iconv knows, optionally ending in //TRANSLIT. Throws std::runtime_error
// for a name that cannot be used here.
std::unique_ptr<TextEncoder> make_encoder(const std::string& name);
// The built-in CP850 encoder stepping over ASCII a word at a time, as it does
// where the processor has no SSE2, so that its tests hold both steps.
std::unique_ptr<TextEncoder> make_word_step_cp850_encoder();
// The same stepping 16 bytes at a time without the processor's byte shuffles,
// as it does where the processor has SSE2 alone.
std::unique_ptr<TextEncoder> make_unshuffled_cp850_encoder();

// Decodes one UTF-8 sequence at text[at]; returns its code point and length,
// or a length of 0 for an invalid sequence (overlong, surrogate, beyond U+10FFFF, cut).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};
CodePoint decode_utf8(std::string_view text, std::size_t at);

}  // namespace wk3export
