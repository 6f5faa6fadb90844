// Building shell command lines from a test, and the programs tests run that
// the project does not build.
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

// Readers print numbers, dates and messages by the locale; tests compare them
// as the C locale writes them, whatever the user's locale is.
inline const char* const reader_locale = "LC_ALL=C.UTF-8";

inline bool on_path(const std::string& program) {
    return std::system(("command -v " + shell_quoted(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Gnumeric's ssconvert, the independent reader the round trips use, is on PATH.
inline bool ssconvert_present() { return on_path("ssconvert"); }

// pkg-config, with which the installed C API is found, is on PATH.
inline bool pkg_config_present() {
    return std::system("command -v pkg-config >/dev/null 2>&1") == 0;
}

// strace, which the tests use to see a program's system calls and to send it
// a signal at a chosen one, is on PATH and may trace here.
inline bool strace_present() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

}  // namespace wk3test
