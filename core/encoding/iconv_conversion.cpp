#include "core/encoding/iconv_conversion.h"

#if !defined(_WIN32)
#include <stdexcept>

namespace wk3export {

IconvConversion::IconvConversion(const std::string& to, const std::string& from,
                                 const std::string& unknown)
    : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(unknown);
}

IconvConversion::~IconvConversion() { iconv_close(cd_); }

void IconvConversion::reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

std::size_t IconvConversion::convert(char** in, std::size_t* in_left, char** out,
                                     std::size_t* out_left) const {
    return iconv(cd_, in, in_left, out, out_left);
}

void IconvConversion::finish(char** out, std::size_t* out_left) const {
    iconv(cd_, nullptr, nullptr, out, out_left);
}

}  // namespace wk3export
#endif
