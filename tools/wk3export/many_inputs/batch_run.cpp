#include "tools/wk3export/many_inputs/batch_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "common/standard_output.h"
#include "host/signal_cleanup.h"
#include "tools/wk3export/many_inputs/held_output.h"
#include "tools/wk3export/many_inputs/labelled_lines.h"
#include "tools/wk3export/many_inputs/progress_line.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>
#include <cerrno>
#include <csignal>
#endif

namespace wk3export {

namespace {

constexpr int exit_failed = 1;

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The last line, once every file has had its run.
int report(std::size_t converted, std::size_t failed, int worst, const BatchSettings& settings) {
    const std::string line = counted(converted, "file ", "files ") +
                             (settings.dry_run ? "checked, " : "converted, ") +
                             std::to_string(failed) + " failed";
    if (failed > 0)
        std::cerr << "wk3export: " << line << "\n";
    else if (!settings.quiet && settings.json)
        std::cout << "{\"files\":" << converted << ",\"failed\":0}\n";
    else if (!settings.quiet)
        std::cout << line << "\n";
    return worst;
}

}  // namespace

#if defined(_WIN32)

// No fork here: the files are converted one after another in this process,
// each with a host of its own.
int run_batch(const std::vector<BatchFile>& files, const BatchSettings& settings,
              const std::function<int(const BatchFile&)>& convert) {
    std::size_t failed = 0;
    int worst = 0;
    for (const BatchFile& f : files) {
        const int code = convert(f);
        failed += code != 0;
        worst = std::max(worst, code);
    }
    return report(files.size() - failed, failed, worst, settings);
}

#else

namespace {

// One file's lines as the batch shows them.
void print_labelled(std::ostream& to, const std::string& input, const HeldOutput& text) {
    text.each_line(
        [&](std::string_view line) { to << labelled_line(input, std::string(line)) << "\n"; });
    if (&to == &std::cout)
        common::flush_standard_output();  // a failure is said once the batch ends
    else
        to.flush();
}

// The read end the handler's signal numbers arrive at, and its write end.
int signal_pipe[2] = {-1, -1};

void note_signal(int signal_number) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &number, 1);
    errno = saved;
}

struct Run {
    pid_t pid = -1;
    int out = -1;  // read ends of its standard output and error
    int err = -1;
    HeldOutput out_text, err_text;
    bool running = false;
    bool finished = false;
    int code = 0;
};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The termination signals noted instead of acted on while the batch lasts;
// those the program was started with ignored stay ignored.
class SignalsNoted {
public:
    SignalsNoted() {
        if (::pipe(signal_pipe) != 0)
            throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
        for (int fd : signal_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        replaced_ = standin::catch_termination_signals(note_signal);
    }
    ~SignalsNoted() {
        for (const auto& [s, old] : replaced_) ::sigaction(s, &old, nullptr);
        for (int& fd : signal_pipe) close_fd(fd);
    }
    SignalsNoted(const SignalsNoted&) = delete;
    SignalsNoted& operator=(const SignalsNoted&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> replaced_;
};

// Whether `input` names the file the batch's standard input is (/dev/stdin,
// /dev/fd/0, or the file it was redirected from).
bool is_standard_input(const std::string& input) {
    struct stat named {
    }, in{};
    return ::stat(input.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &in) == 0 &&
           named.st_dev == in.st_dev && named.st_ino == in.st_ino;
}

// In the new process: its output into the pipes, no input unless its file is
// the batch's standard input, nothing of the batch's own descriptors, and the
// tool's own clean-up on the signals.
[[noreturn]] void become_child(const BatchFile& file, int out, int err, std::vector<Run>& runs,
                               const std::function<int(const BatchFile&)>& convert, pid_t batch) {
#if defined(__linux__)
    // A batch killed outright can hand on no signal: the system sends this
    // one when it is gone, and the run removes its temporaries and ends
    // (killed, where the program was started with SIGTERM ignored). A batch
    // gone before that was asked for leaves nothing to do.
    struct sigaction term {};
    ::sigaction(SIGTERM, nullptr, &term);
    const int death = term.sa_handler == SIG_IGN ? SIGKILL : SIGTERM;
    if (::prctl(PR_SET_PDEATHSIG, death) != 0 || ::getppid() != batch) ::_exit(exit_failed);
#else
    (void)batch;
#endif
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(out);
    ::close(err);
    const int nothing = is_standard_input(file.input) ? -1 : ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO), ::close(nothing);
    for (Run& r : runs) close_fd(r.out), close_fd(r.err);
    for (int& fd : signal_pipe) close_fd(fd);
    standin::clean_up_on_termination_signals();
    int code = exit_failed;
    {
        // The signals the parent held across the fork are let through here.
        const sigset_t held = standin::termination_signal_set();
        ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    }
    try {
        code = convert(file);
    } catch (...) {}
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(code);
}

// Starts file i's run; false, with the reason in its error text, when no
// process could be made for it.
bool start(std::vector<Run>& runs, std::size_t i, const std::vector<BatchFile>& files,
           const std::function<int(const BatchFile&)>& convert) {
    Run& run = runs[i];
    int out[2], err[2];
    if (::pipe(out) != 0) {
        run.err_text.append("wk3export: cannot start its run: " +
                            std::string(std::strerror(errno)));
        return false;
    }
    if (::pipe(err) != 0) {
        run.err_text.append("wk3export: cannot start its run: " +
                            std::string(std::strerror(errno)));
        ::close(out[0]), ::close(out[1]);
        return false;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_t pid;
    int fork_error = 0;
    const pid_t batch = ::getpid();
    {
        // A signal between the fork and the child's own handlers would be
        // taken for one sent to the batch.
        standin::TerminationSignalsHeld held;
        pid = ::fork();
        fork_error = errno;
        if (pid == 0) {
            ::close(out[0]), ::close(err[0]);
            become_child(files[i], out[1], err[1], runs, convert, batch);
        }
    }
    ::close(out[1]), ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]), ::close(err[0]);
        run.err_text.append("wk3export: cannot start its run: " +
                            std::string(std::strerror(fork_error)));
        return false;
    }
    run.pid = pid;
    run.out = out[0];
    run.err = err[0];
    run.running = true;
    return true;
}

// One read of what a descriptor has (more waits for the next poll, so that
// a run writing to its other pipe is never kept waiting); closed at its end.
void take(int& fd, HeldOutput& into) {
    char block[1 << 14];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) < 0 && errno == EINTR) {}
    if (n > 0)
        into.append({block, static_cast<std::size_t>(n)});
    else
        close_fd(fd);
}

void reap(Run& run) {
    int status = 0;
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {}
    run.running = false;
    run.finished = true;
    if (WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    } else {
        run.code = exit_failed;
        const int s = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (!run.err_text.ends_a_line()) run.err_text.append("\n");
        run.err_text.append("wk3export: ended by signal " + std::to_string(s) + " (" +
                            ::strsignal(s) + ")\n");
    }
}

}  // namespace

int run_batch(const std::vector<BatchFile>& files, const BatchSettings& settings,
              const std::function<int(const BatchFile&)>& convert) {
    SignalsNoted noted;
    std::vector<Run> runs(files.size());
    std::size_t next = 0, shown = 0, running = 0, failed = 0;
    int worst = 0, stopped_by = 0;
    ProgressLine progress(std::cerr, settings.progress && ::isatty(STDERR_FILENO) == 1);
    while (shown < files.size()) {
        while (stopped_by == 0 && running < settings.jobs && next < files.size()) {
            if (start(runs, next, files, convert)) {
                ++running;
            } else {
                runs[next].finished = true;
                runs[next].code = exit_failed;
            }
            ++next;
        }
        for (; shown < next && runs[shown].finished; ++shown) {
            Run& r = runs[shown];
            progress.clear();
            print_labelled(std::cerr, files[shown].input, r.err_text);
            print_labelled(std::cout, files[shown].input, r.out_text);
            // Shown: its memory and its share of the spool go now, not with the batch.
            r.err_text = HeldOutput();
            r.out_text = HeldOutput();
            failed += r.code != 0;
            worst = std::max(worst, r.code);
        }
        if (running == 0 && (stopped_by != 0 || shown == files.size())) break;
        if (running == 0) continue;
        progress.show(
            batch_progress(shown, files.size(), failed, files[shown].input, settings.dry_run));

        std::vector<pollfd> watched{{signal_pipe[0], POLLIN, 0}};
        std::vector<std::pair<std::size_t, bool>> whose;  // run, its error pipe
        for (std::size_t i = 0; i < next; ++i)
            for (bool error : {false, true})
                if (int fd = error ? runs[i].err : runs[i].out; runs[i].running && fd >= 0) {
                    watched.push_back({fd, POLLIN, 0});
                    whose.emplace_back(i, error);
                }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot wait for the runs: ") +
                                     std::strerror(errno));
        }
        if (watched[0].revents != 0) {
            unsigned char number = 0;
            while (::read(signal_pipe[0], &number, 1) == 1)
                if (stopped_by == 0) stopped_by = number;
            for (Run& r : runs)
                if (r.running) ::kill(r.pid, stopped_by);
        }
        for (std::size_t k = 1; k < watched.size(); ++k) {
            if (watched[k].revents == 0) continue;
            Run& r = runs[whose[k - 1].first];
            if (whose[k - 1].second)
                take(r.err, r.err_text);
            else
                take(r.out, r.out_text);
        }
        for (std::size_t i = 0; i < next; ++i)
            if (runs[i].running && runs[i].out < 0 && runs[i].err < 0) {
                reap(runs[i]);
                --running;
            }
    }
    progress.clear();
    if (stopped_by != 0) {
        std::cout.flush();
        std::cerr.flush();
        ::signal(stopped_by, SIG_DFL);
        ::raise(stopped_by);
    }
    return report(shown - failed, failed, worst, settings);
}

#endif

}  // namespace wk3export
