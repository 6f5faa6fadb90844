#include "core/encoding/label_decoding.h"

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <vector>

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
        iconv_.reset();
        std::vector<char> input(bytes.begin(), bytes.end());
        char* in = input.data();
        std::size_t in_left = input.size();
        std::string out;
        char buffer[1024];
        while (in_left > 0) {
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            std::size_t r = iconv_.convert(&in, &in_left, &o, &o_left);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // A byte the page does not define, or a sequence cut by the label's end.
            out += utf8_of(replacement);
            ++in, --in_left;
            iconv_.reset();
        }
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
