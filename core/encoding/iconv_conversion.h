// One iconv conversion, from one encoding to another, closed with its owner.
// The Windows build has no iconv, so none of this is there.
#pragma once

#if !defined(_WIN32)
#include <iconv.h>

#include <cstddef>
#include <string>

namespace wk3export {

class IconvConversion {
public:
    // Throws std::runtime_error(unknown) when iconv cannot convert `from` to `to`.
    IconvConversion(const std::string& to, const std::string& from, const std::string& unknown);
    ~IconvConversion();
    IconvConversion(const IconvConversion&) = delete;
    IconvConversion& operator=(const IconvConversion&) = delete;

    // Back to the initial state, for a text of its own.
    void reset() const;
    // As iconv(): what fits of the input, converted; (size_t)-1 with errno
    // set when it stopped before the input's end.
    std::size_t convert(char** in, std::size_t* in_left, char** out, std::size_t* out_left) const;
    // The bytes that return the output to its initial state.
    void finish(char** out, std::size_t* out_left) const;

private:
    iconv_t cd_;
};

}  // namespace wk3export
#endif
