// Labels as the user reads them: the worksheet's code-page bytes decoded to
// UTF-8. CP850 is built in and the default (the page wk3export writes);
// iconv supplies the others where it exists.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/encoding/utf8.h"

namespace wk3dump {

class LabelDecoder {
public:
    virtual ~LabelDecoder() = default;
    // The UTF-8 text of a label's bytes; a byte sequence the page does not
    // define becomes U+FFFD.
    virtual std::string decode(std::string_view bytes) const = 0;
};

constexpr const char* default_label_encoding = "CP850";

// "CP850" (also IBM850, 850), "none" (the bytes as they are), or any name
// iconv knows. Throws std::runtime_error for a name that cannot be used here.
std::unique_ptr<LabelDecoder> make_label_decoder(const std::string& name);

// The UTF-8 bytes of a code point.
using wk3export::utf8_of;

}  // namespace wk3dump
