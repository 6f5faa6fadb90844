// Temporary output files a terminating signal must not leave behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <signal.h>
#endif

namespace standin {

// For a command-line program: every catchable signal that would end the
// process (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, ...) removes every temporary output
// file and then ends the process by the same signal, so the shell sees the
// usual status; SIGXFSZ is ignored, so a write beyond the file
// size limit fails (EFBIG) and takes the ordinary failure path. A signal the
// process was started with ignored stays ignored. On Windows a console event
// (Ctrl-C, Ctrl-Break, the console closed) ends the process once no file is
// being put in place; its temporaries, deleted when closed, go with it.
void clean_up_on_termination_signals();

#ifndef _WIN32
// Those signals as a set, for blocking or letting them through.
sigset_t termination_signal_set();
// Puts `handler` in place for each of them the program was not started with
// ignored, the others held back while it runs: the actions it replaced, each
// with its signal, for putting them back.
std::vector<std::pair<int, struct sigaction>> catch_termination_signals(void (*handler)(int));
#endif

// A name in `directory` that a terminating signal removes for as long as
// this lives, whether or not it exists yet: for files the program names
// itself. Does nothing on Windows, or when no slot is free.
class RemovedOnSignal {
public:
    RemovedOnSignal(const std::filesystem::path& directory, const std::string& name,
                    bool is_directory = false);
    ~RemovedOnSignal();
    RemovedOnSignal(RemovedOnSignal&& other) noexcept;
    RemovedOnSignal& operator=(RemovedOnSignal&&) = delete;
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    int directory_ = -1;
    int slot_ = -1;
};

#ifndef _WIN32
// The names the handler removes: a name in the directory open as directory_fd,
// kept until unregistered; a directory (is_directory) goes after the files.
// Returns a slot, or -1 when every slot is taken or the name is longer than
// registered_name_length.
constexpr std::size_t registered_name_length = 64;
int register_temporary(int directory_fd, const char* name, bool is_directory = false);
void unregister_temporary(int slot);

#endif

// Holds the termination signals back while a temporary file is created and
// registered, or while files are put in their places, so none can come
// between the steps. On Windows a console event waits for it to end.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

#ifndef _WIN32
private:
    sigset_t saved_;
#endif
};

}  // namespace standin
