// Building shell command lines from a test.
#pragma once

#include <cstdlib>
#include <string>

namespace wk3test {

// text as one word of a POSIX shell command line.
inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Gnumeric's ssconvert, the independent reader the round trips use, is on PATH.
inline bool ssconvert_present() { return std::system("command -v ssconvert >/dev/null 2>&1") == 0; }

// strace, which the tests use to see a program's system calls and to send it
// a signal at a chosen one, is on PATH and may trace here.
inline bool strace_present() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

}  // namespace wk3test
