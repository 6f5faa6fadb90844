// One iconv conversion, from one encoding to another, closed with its owner.
// The Windows build has no iconv, so none of this is there.
#pragma once

#if !defined(_WIN32)
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

    // One whole text converted from the initial state and appended to `out`.
    // Where iconv stops at a byte it cannot take, `stopped(at)` gets that
    // byte's offset and throws, or appends what stands for it and returns how
    // many bytes to step over, the conversion starting afresh after them.
    // Input iconv dropped (as NAME//IGNORE asks) leaves nothing to step over.
    template <class Stopped>
    void convert_all(std::string_view text, std::string& out, Stopped stopped) const {
        reset();
        std::vector<char> input(text.begin(), text.end());
        char* in = input.data();
        std::size_t in_left = input.size();
        char buffer[1024];
        while (in_left > 0) {
            char* o = buffer;
            std::size_t o_left = sizeof buffer;
            const std::size_t r = convert(&in, &in_left, &o, &o_left);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            if (r != static_cast<std::size_t>(-1) || errno == E2BIG || in_left == 0) continue;
            const std::size_t step = stopped(static_cast<std::size_t>(in - input.data()));
            in += step, in_left -= step;
            reset();
        }
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        finish(&o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
    }

private:
    iconv_t cd_;
};

}  // namespace wk3export
#endif
