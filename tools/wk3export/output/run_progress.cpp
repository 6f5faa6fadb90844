#include "tools/wk3export/output/run_progress.h"

#include <utility>

#ifndef _WIN32
#include <signal.h>
#endif

namespace wk3export {
namespace {

constexpr const char* erase_line = "\r\033[K";

}  // namespace

RunProgress::RunProgress(std::ostream& to, bool shown, std::string file,
                         std::chrono::milliseconds after, std::chrono::milliseconds every)
    : to_(to), file_(std::move(file)), after_(after), every_(every) {
    if (!shown) {
        stopped_ = true;
        return;
    }
#ifndef _WIN32
    // The watching thread takes no signals: the handlers stay on the calling
    // thread, which owns the files they remove.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
#endif
    watcher_ = std::thread([this] { watch(); });
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

RunProgress::~RunProgress() { stop(); }

std::string RunProgress::line(const std::string& file, int pass, std::size_t bytes,
                              std::size_t rows, std::size_t of_rows) {
    std::string text = "wk3export: " + file + ": pass " + std::to_string(pass) + ", ";
    if (pass == 1) return text + std::to_string(bytes / 1000000) + " MB read";
    return text + std::to_string(rows) + " of " + std::to_string(of_rows) + " rows";
}

void RunProgress::second_pass(std::size_t rows) {
    of_rows_.store(rows, std::memory_order_relaxed);
    pass_.store(2, std::memory_order_relaxed);
}

void RunProgress::watch() {
    std::unique_lock lock(mutex_);
    if (stopping_.wait_for(lock, after_, [this] { return stopped_; })) return;
    while (!stopped_) {
        to_ << erase_line
            << line(file_, pass_.load(std::memory_order_relaxed),
                    bytes_.load(std::memory_order_relaxed), rows_.load(std::memory_order_relaxed),
                    of_rows_.load(std::memory_order_relaxed))
            << std::flush;
        showing_ = true;
        stopping_.wait_for(lock, every_, [this] { return stopped_; });
    }
}

void RunProgress::clear() {
    std::lock_guard lock(mutex_);
    if (!showing_) return;
    to_ << erase_line << std::flush;
    showing_ = false;
}

void RunProgress::print(std::ostream& out, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (showing_) to_ << erase_line << std::flush;
    showing_ = false;
    out << text << "\n";
    out.flush();
}

void RunProgress::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    clear();
}

}  // namespace wk3export
