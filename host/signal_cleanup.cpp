/*
 * Keeps temporary files from outliving a process that a signal ends. On POSIX, ordinary code
 * enters names in a fixed table of slots, through RemovedOnSignal or register_temporary, and the
 * handler walks that table, unlinks what is in use and raises the signal again. Nothing is removed
 * unless clean_up_on_termination_signals has installed the handler. TerminationSignalsHeld covers
 * the gap between creating a file and registering it by blocking the signals in the calling
 * thread. On Windows the table is absent: a counter of holds delays the console handler instead.
 */
#include "host/signal_cleanup.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <utility>
#endif

namespace standin {

#ifdef _WIN32

namespace {

// Atomic because Windows runs the console handler on a thread of its own, beside those that hold.
std::atomic<int> holds{0};

BOOL WINAPI on_console_event(DWORD) {
    while (holds.load() > 0) ::Sleep(1);
    return FALSE;  // the default handler ends the process
}

}  // namespace

void clean_up_on_termination_signals() { ::SetConsoleCtrlHandler(on_console_event, TRUE); }

TerminationSignalsHeld::TerminationSignalsHeld() { ++holds; }
TerminationSignalsHeld::~TerminationSignalsHeld() { --holds; }

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path&, const std::string&, bool) {}
RemovedOnSignal::~RemovedOnSignal() = default;
RemovedOnSignal::RemovedOnSignal(RemovedOnSignal&&) noexcept {}

#else

namespace {

// Every signal whose default action ends the process and that can be caught,
// but the faults of the program itself and SIGXFSZ, which is ignored.
constexpr int ending_signals[] = {
    SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGUSR1,
    SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Read by the handler, so plain memory and lock-free flags only.
struct Slot {
    // Set last when a slot is filled. The release store pairs with the handler's acquire load, so
    // a slot seen as used has its name and directory complete.
    std::atomic<bool> used{false};
    int directory = -1;
    bool is_directory = false;
    char name[registered_name_length + 1] = {};
};
std::array<Slot, 256> slots;
// A spin lock among registering threads. The handler never takes it, so a signal that interrupts
// its holder cannot deadlock.
std::atomic_flag slot_claim = ATOMIC_FLAG_INIT;

void remove_temporaries_and_end(int signal_number) {
    // Files first: a directory goes only once it is empty.
    for (bool directories : {false, true})
        for (Slot& s : slots)
            if (s.used.load(std::memory_order_acquire) && s.is_directory == directories)
                ::unlinkat(s.directory, s.name, directories ? AT_REMOVEDIR : 0);
    // Held while the handler runs; delivered with the default action on return.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

}  // namespace

int register_temporary(int directory_fd, const char* name, bool is_directory) {
    // Makes the strcpy below fit: 64 characters and the NUL fill the 65 bytes of Slot::name.
    if (std::strlen(name) > registered_name_length) return -1;
    while (slot_claim.test_and_set(std::memory_order_acquire)) {}
    int found = -1;
    for (std::size_t i = 0; i < slots.size() && found < 0; ++i) {
        Slot& s = slots[i];
        if (s.used.load(std::memory_order_relaxed)) continue;
        s.directory = directory_fd;
        s.is_directory = is_directory;
        std::strcpy(s.name, name);
        s.used.store(true, std::memory_order_release);
        found = static_cast<int>(i);
    }
    slot_claim.clear(std::memory_order_release);
    return found;
}

// Accepts the -1 of a failed registration and does nothing. The other fields stay as they are
// until the slot is taken again.
void unregister_temporary(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < slots.size())
        slots[static_cast<std::size_t>(slot)].used.store(false, std::memory_order_release);
}

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& directory, const std::string& name,
                                 bool is_directory) {
    // An empty path cannot be opened, so a bare file name is taken to lie in the current
    // directory.
    const std::filesystem::path at = directory.empty() ? "." : directory;
    directory_ = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ >= 0) slot_ = register_temporary(directory_, name.c_str(), is_directory);
}

RemovedOnSignal::~RemovedOnSignal() {
    // The slot goes before the descriptor: otherwise the handler could unlink through a number
    // already closed, or reused for another directory.
    unregister_temporary(slot_);
    if (directory_ >= 0) ::close(directory_);
}

// The source is left with -1 in both fields, so its destructor releases nothing; the slot stays
// registered throughout the move.
RemovedOnSignal::RemovedOnSignal(RemovedOnSignal&& other) noexcept
    : directory_(std::exchange(other.directory_, -1)), slot_(std::exchange(other.slot_, -1)) {}

// Saves the mask it found and restores exactly that, so an inner hold that ends leaves an outer
// one in force.
TerminationSignalsHeld::TerminationSignalsHeld() {
    const sigset_t held = termination_signal_set();
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

sigset_t termination_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals) sigaddset(&set, s);
    return set;
}

std::vector<std::pair<int, struct sigaction>> catch_termination_signals(void (*handler)(int)) {
    std::vector<std::pair<int, struct sigaction>> replaced;
    for (int s : ending_signals) {
        struct sigaction old {};
        ::sigaction(s, nullptr, &old);
        // A program started under nohup, for example, has SIGHUP ignored and must go on ignoring
        // it. Such signals are also left out of the returned list.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_mask = termination_signal_set();
        ::sigaction(s, &action, nullptr);
        replaced.emplace_back(s, old);
    }
    return replaced;
}

void clean_up_on_termination_signals() {
    ::signal(SIGXFSZ, SIG_IGN);
    catch_termination_signals(remove_temporaries_and_end);
}

#endif

}  // namespace standin
