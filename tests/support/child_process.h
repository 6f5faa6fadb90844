// A piece of a test run in a process of its own, so that what it does to the
// process (a signal, a kill) stays there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace wk3test {

// Runs body in a child process and returns its wait status.
template <typename Body>
int in_child(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace wk3test
