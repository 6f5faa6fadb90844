// A program started with descriptor 0, 1 or 2 closed hands that number to the
// first file it opens, and whatever it then writes to standard error (or
// reads from standard input) goes to that file instead.
#pragma once

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace common {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; to be
// called before anything else is opened. False when one could not be
// filled, and the program should then end at once. Nothing on Windows.
inline bool fill_standard_descriptors() {
#if !defined(_WIN32)
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) return false;
    }
#endif
    return true;
}

}  // namespace common
