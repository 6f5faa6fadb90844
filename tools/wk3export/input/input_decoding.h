// Reading input written in another encoding than UTF-8: its bytes decoded
// to UTF-8, piece by piece as the file is read. UTF-8 itself is passed
// through untouched (its validity is checked field by field later); ISO-8859-1
// and CP1252 are built in, iconv supplies the rest where it exists.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wk3export/input/byte_source.h"

namespace wk3export {

// Bytes that are no character of the input's encoding.
struct DecodingError : std::runtime_error {
    DecodingError(std::size_t at, int on_line, const std::string& what)
        : std::runtime_error(what), offset(at), line(on_line) {}
    std::size_t offset;  // in the whole input
    int line;            // 1-based, counted in the decoded text
};

class InputDecoder {
public:
    virtual ~InputDecoder() = default;
    // Whether the input is UTF-8 already and need not pass through decode().
    virtual bool pass_through() const { return false; }
    // Appends the UTF-8 of the next piece of the input to out; a character
    // cut at the piece's end is completed by the next piece. A byte-order
    // mark at the very start is dropped. Throws DecodingError.
    virtual void decode(std::string_view bytes, std::string& out) = 0;
    // The input has ended: throws DecodingError for a cut character.
    virtual void finish() = 0;
};

constexpr const char* default_input_encoding = "UTF-8";

// "UTF-8" (also UTF8), "ISO-8859-1" (also LATIN1, L1, ISO8859-1), "CP1252"
// (also WINDOWS-1252), "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" (built
// in), or any name iconv knows. Throws std::runtime_error
// for a name that cannot be used here.
std::unique_ptr<InputDecoder> make_input_decoder(const std::string& name);

// The names of the encodings built in that --input-encoding offers (those
// of Unicode other than UTF-8 a byte-order mark shows): "UTF-8",
// "ISO-8859-1", "CP1252".
std::span<const std::string_view> built_in_input_encodings();

// The source's bytes decoded on the way, for a reader of UTF-8; each pass
// decodes afresh. A UTF-8 source is handed back as it is.
std::unique_ptr<ByteSource> decoded_source(std::unique_ptr<ByteSource> source,
                                           const std::string& encoding);

// The encoding a UTF-16 or UTF-32 byte-order mark at the source's start
// names ("UTF-16LE", "UTF-32BE", ...), or empty; the source is rewound.
std::string byte_order_mark_encoding(ByteSource& source);

// The UTF-16 or UTF-32 encoding the pattern of NUL bytes at the start of a
// source without a byte-order mark shows (ASCII text in units of two or four
// bytes), or empty; the source is rewound.
std::string nul_pattern_encoding(ByteSource& source);

// The whole input decoded at once; a UTF-8 byte-order mark is dropped.
std::string decoded_input(InputDecoder& decoder, std::string_view bytes);

}  // namespace wk3export
