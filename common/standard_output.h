// Standard output as a run's result: a line that cannot be written fails the
// run, and the reason is the first failure's, noted where it was flushed (a
// later flush finds the buffer already dropped).
#pragma once

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace common {

// The errno of the first failed flush of standard output, or 0.
inline int& standard_output_error() {
    static int first = 0;
    return first;
}

// Flushes std::cout and stdout: false once any write to them has failed.
inline bool flush_standard_output() {
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || std::cout.fail();
    if (failed && standard_output_error() == 0) standard_output_error() = errno != 0 ? errno : EIO;
    return !failed;
}

}  // namespace common
