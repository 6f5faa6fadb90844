// Temporary output files a terminating signal must not leave behind.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace standin {

// For a command-line program: SIGINT, SIGTERM and SIGHUP remove every
// temporary output file and then end the process by the same signal, so the
// shell sees the usual status; SIGXFSZ is ignored, so a write beyond the file
// size limit fails (EFBIG) and takes the ordinary failure path. A signal the
// process was started with ignored stays ignored. Nothing on Windows.
void clean_up_on_termination_signals();

#ifndef _WIN32
// The names the handler removes: a name in the directory open as directory_fd,
// kept until unregistered. Returns a slot, or -1 when every slot is taken.
int register_temporary(int directory_fd, const char* name);
void unregister_temporary(int slot);

// Holds the termination signals back while a temporary file is created and
// registered, so none can come between the two.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t saved_;
};
#endif

}  // namespace standin
