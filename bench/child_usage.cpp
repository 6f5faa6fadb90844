// Runs a command and appends to a file what it cost, from the kernel's own
// accounting of the child: wall seconds (a monotonic clock), user and system
// seconds to the microsecond, peak memory in KiB and minor page faults.
// GNU time prints CPU seconds in hundredths, too coarse for runs of a few
// milliseconds.
//
// Usage: child_usage FILE COMMAND [ARG...]
// Appends "wall user sys peak_kib minor_faults" and exits with the command's
// status (128 + the signal if it was killed).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: child_usage FILE COMMAND [ARG...]\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "a");
    if (!out) {
        std::perror(argv[1]);
        return 2;
    }
    const double start = now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {}
    const double wall = now() - start;
    if (waited < 0) {
        std::perror("wait4");
        return 2;
    }
    std::fprintf(out, "%.6f %.6f %.6f %ld %ld\n", wall, seconds(usage.ru_utime),
                 seconds(usage.ru_stime), usage.ru_maxrss, usage.ru_minflt);
    if (std::fclose(out) != 0) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
