// Building shell command lines from a test.
#pragma once

#include <string>

namespace wk3test {

// text as one word of a POSIX shell command line.
inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace wk3test
