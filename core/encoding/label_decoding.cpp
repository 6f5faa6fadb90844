#include "core/encoding/label_decoding.h"

#include <cctype>
#include <stdexcept>

#include "common/text.h"
#include "core/encoding/code_page_choice.h"
#include "core/encoding/cp850.h"
#include "core/encoding/iconv_conversion.h"

namespace wk3dump {
namespace {

constexpr char32_t replacement = 0xFFFD;

class Cp850Decoder : public LabelDecoder {
public:
    std::string decode(std::string_view bytes) const override {
        std::string out;
        for (char b : bytes)
            out += utf8_of(wk3export::cp850_code_point(static_cast<unsigned char>(b)));
        return out;
    }
};

class PassThrough : public LabelDecoder {
public:
    std::string decode(std::string_view bytes) const override { return std::string(bytes); }
};

class IconvDecoder;  // where iconv is
#if !defined(_WIN32)
class IconvDecoder : public LabelDecoder {
public:
    explicit IconvDecoder(const std::string& name)
        : iconv_("UTF-8", name, "unknown encoding " + name + " (iconv knows no such code page)") {}

    std::string decode(std::string_view bytes) const override {
        std::string out;
        // A byte the page does not define, or a sequence cut by the label's end.
        iconv_.convert_all(bytes, out, [&](std::size_t) {
            out += utf8_of(replacement);
            return std::size_t{1};
        });
        return out;
    }

private:
    wk3export::IconvConversion iconv_;
};
#endif

}  // namespace

std::unique_ptr<LabelDecoder> make_label_decoder(const std::string& name) {
    return wk3export::make_coder<LabelDecoder, PassThrough, Cp850Decoder, IconvDecoder>(name);
}

}  // namespace wk3dump
