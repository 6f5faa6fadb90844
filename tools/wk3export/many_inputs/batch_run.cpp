#include "tools/wk3export/many_inputs/batch_run.h"

#include <algorithm>
#include <cstdint>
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
#include <sys/socket.h>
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

// One file's run as the batch keeps it: what it printed and how it ended.
struct Run {
    HeldOutput out_text, err_text;
    bool finished = false;
    int code = 0;
};

constexpr std::size_t no_file = static_cast<std::size_t>(-1);

// A process that converts the files it is handed, one at a time: the file's
// index comes through `command`, its lines through `out` and `err`, and,
// once they are all written, the index and its exit status through `status`.
struct Worker {
    pid_t pid = -1;
    int command = -1;  // write end
    int out = -1;      // read ends
    int err = -1;
    int status = -1;
    std::size_t file = no_file;  // the file it converts now
    bool idle() const { return pid > 0 && file == no_file && command >= 0; }
    bool alive() const { return out >= 0 || err >= 0 || status >= 0; }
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

// Whether `input` names the file `fd` is (/dev/stdin, /dev/fd/0, or the file
// the batch's standard input was redirected from).
bool is_file_of(const std::string& input, int fd) {
    struct stat named {
    }, in{};
    return ::stat(input.c_str(), &named) == 0 && ::fstat(fd, &in) == 0 &&
           named.st_dev == in.st_dev && named.st_ino == in.st_ino;
}

// Reads exactly n bytes; false at the end (or a failure) before them.
bool read_whole(int fd, void* into, std::size_t n) {
    auto* at = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, at, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_whole(int fd, const void* from, std::size_t n) {
    const auto* at = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, at, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// File i to the worker at the command socket's other end; false when it is gone.
bool hand_over(int command, std::uint64_t i) {
    for (;;) {
        const ssize_t put = ::send(command, &i, sizeof i, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        return put == static_cast<ssize_t>(sizeof i);
    }
}

struct Pipes {
    int command[2], out[2], err[2], status[2];
};

// In the new process: its output into the pipes, no input unless a file is
// the batch's standard input, nothing of the batch's own descriptors, and the
// tool's own clean-up on the signals; then the files it is handed, until its
// command pipe ends. Each file's run starts as it would in a process of its
// own: the process is made once, not each time.
[[noreturn]] void become_worker(const std::vector<BatchFile>& files, Pipes& p,
                                std::vector<Worker>& workers,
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
    ::close(p.command[1]), ::close(p.out[0]), ::close(p.err[0]), ::close(p.status[0]);
    ::dup2(p.out[1], STDOUT_FILENO);
    ::dup2(p.err[1], STDERR_FILENO);
    ::close(p.out[1]);
    ::close(p.err[1]);
    // The batch's standard input, kept for a file that is it.
    const int batch_input = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (Worker& w : workers)
        close_fd(w.command), close_fd(w.out), close_fd(w.err), close_fd(w.status);
    for (int& fd : signal_pipe) close_fd(fd);
    standin::clean_up_on_termination_signals();
    {
        // The signals the parent held across the fork are let through here.
        const sigset_t held = standin::termination_signal_set();
        ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    }
    std::uint64_t i = 0;
    while (read_whole(p.command[0], &i, sizeof i) && i < files.size()) {
        const BatchFile& file = files[i];
        // The batch's own first: /dev/stdin names whatever stands there.
        if (batch_input >= 0) ::dup2(batch_input, STDIN_FILENO);
        if (!is_file_of(file.input, STDIN_FILENO) && nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        int code = exit_failed;
        try {
            code = convert(file);
        } catch (...) {}
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::cout.clear();
        std::cerr.clear();
        const std::int64_t done[2] = {static_cast<std::int64_t>(i), code};
        if (!write_whole(p.status[1], done, sizeof done)) break;
    }
    ::_exit(0);
}

// Makes a worker; false, with the reason in `why`, when no process could be made.
bool start_worker(std::vector<Worker>& workers, Worker& w, const std::vector<BatchFile>& files,
                  const std::function<int(const BatchFile&)>& convert, std::string& why) {
    Pipes p{};
    int* ends[] = {p.command, p.out, p.err, p.status};
    std::size_t made = 0;
    // The command's channel a socket, so that handing a file to a worker
    // just gone fails without a SIGPIPE, which the batch takes for its end.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, p.command) == 0)
        for (made = 1; made < 4; ++made)
            if (::pipe(ends[made]) != 0) break;
    if (made < 4) {
        why = std::strerror(errno);
        for (std::size_t k = 0; k < made; ++k) ::close(ends[k][0]), ::close(ends[k][1]);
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
        if (pid == 0) become_worker(files, p, workers, convert, batch);
    }
    ::close(p.command[0]), ::close(p.out[1]), ::close(p.err[1]), ::close(p.status[1]);
    if (pid < 0) {
        for (int fd : {p.command[1], p.out[0], p.err[0], p.status[0]}) ::close(fd);
        why = std::strerror(fork_error);
        return false;
    }
    // Read only as far as they hold: a file's lines are taken whole once its
    // status comes.
    for (int fd : {p.out[0], p.err[0], p.status[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(p.command[1], F_SETFD, FD_CLOEXEC);
    w.pid = pid;
    w.command = p.command[1];
    w.out = p.out[0];
    w.err = p.err[0];
    w.status = p.status[0];
    w.file = no_file;
    return true;
}

// What a descriptor holds now, appended to `into`; closed at its end.
void take(int& fd, HeldOutput* into) {
    char block[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) return close_fd(fd);
        if (into) into->append({block, static_cast<std::size_t>(n)});
    }
}

// The statuses a worker sent: each ends its file, whose lines were all
// written before it.
void take_statuses(Worker& w, std::vector<Run>& runs, std::size_t& running) {
    for (;;) {
        std::int64_t done[2];
        const ssize_t n = ::read(w.status, done, sizeof done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n != static_cast<ssize_t>(sizeof done)) return close_fd(w.status);
        if (w.file == no_file || static_cast<std::uint64_t>(done[0]) != w.file)
            return close_fd(w.status);
        Run& r = runs[w.file];
        take(w.out, &r.out_text);
        take(w.err, &r.err_text);
        r.finished = true;
        r.code = static_cast<int>(done[1]);
        w.file = no_file;
        --running;
    }
}

// A worker gone: the file it was converting, if any, ended as the process did.
void reap(Worker& w, std::vector<Run>& runs, std::size_t& running) {
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    close_fd(w.command);
    w.pid = -1;
    if (w.file == no_file) return;
    Run& run = runs[w.file];
    w.file = no_file;
    --running;
    run.finished = true;
    if (WIFEXITED(status)) {
        // Gone without a word of its file's end: not that file's success.
        run.code = WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : exit_failed;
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
    // More workers than files would wait for nothing.
    std::vector<Worker> workers(std::min<std::size_t>(std::max(settings.jobs, 1u), files.size()));
    std::size_t next = 0, shown = 0, running = 0, failed = 0;
    int worst = 0, stopped_by = 0;
    ProgressLine progress(std::cerr, settings.progress && ::isatty(STDERR_FILENO) == 1);
    for (;;) {
        for (Worker& w : workers) {
            if (stopped_by != 0 || next >= files.size()) break;
            if (w.pid < 0 && !w.alive()) {
                std::string why;
                if (!start_worker(workers, w, files, convert, why)) {
                    runs[next].err_text.append("wk3export: cannot start its run: " + why);
                    runs[next].finished = true;
                    runs[next].code = exit_failed;
                    ++next;
                    continue;
                }
            }
            if (!w.idle()) continue;
            const std::uint64_t i = next;
            if (!hand_over(w.command, i)) {
                close_fd(w.command);
                continue;
            }
            w.file = next++;
            ++running;
        }
        // Nothing more to hand out: the workers end once their files are done.
        if (stopped_by != 0 || next >= files.size())
            for (Worker& w : workers)
                if (w.file == no_file) close_fd(w.command);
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
        const bool any_alive =
            std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return w.pid > 0; });
        if (!any_alive && (stopped_by != 0 || shown == files.size())) break;
        if (!any_alive) continue;
        if (shown < files.size())
            progress.show(
                batch_progress(shown, files.size(), failed, files[shown].input, settings.dry_run));

        std::vector<pollfd> watched{{signal_pipe[0], POLLIN, 0}};
        std::vector<std::pair<std::size_t, int*>> whose;  // worker, its descriptor
        for (std::size_t k = 0; k < workers.size(); ++k)
            for (int* fd : {&workers[k].out, &workers[k].err, &workers[k].status})
                if (*fd >= 0) {
                    watched.push_back({*fd, POLLIN, 0});
                    whose.emplace_back(k, fd);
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
            for (Worker& w : workers)
                if (w.pid > 0 && w.file != no_file) ::kill(w.pid, stopped_by);
        }
        // Lines before statuses: a status ends the file whose lines came before it.
        for (std::size_t k = 1; k < watched.size(); ++k) {
            Worker& w = workers[whose[k - 1].first];
            int& fd = *whose[k - 1].second;
            if (watched[k].revents == 0 || fd < 0) continue;
            if (&fd == &w.status)
                take_statuses(w, runs, running);
            else
                take(fd, w.file == no_file ? nullptr
                         : &fd == &w.out   ? &runs[w.file].out_text
                                           : &runs[w.file].err_text);
        }
        for (Worker& w : workers)
            if (w.pid > 0 && !w.alive()) reap(w, runs, running);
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
