// Batches filled ahead on a second thread and handed over one at a time, so
// that the filling (reading records, or converting them into rows) overlaps
// with what the calling thread does with them (the survey, or driving the
// engine, which stays on the calling thread as the host keeps it on one).
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <signal.h>
#endif

namespace wk3export {

template <typename Batch>
class BatchesAhead {
public:
    // `fill` fills the batch it is given (which holds what it held when it
    // was last handed back) and returns false when the input is used up; the
    // batch it then filled is still handed over. What it throws is thrown by
    // next() in its place, after the batches before it.
    using Fill = std::function<bool(Batch&)>;

    explicit BatchesAhead(Fill fill) : fill_(std::move(fill)) {
#ifndef _WIN32
        // The filling thread takes no signals: the handlers stay on the
        // calling thread, which owns the files they remove. The calling
        // thread's own mask comes back however the start goes.
        struct SignalsHeld {
            sigset_t before;
            SignalsHeld() {
                sigset_t all;
                sigfillset(&all);
                pthread_sigmask(SIG_BLOCK, &all, &before);
            }
            ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
        } held;
#endif
        filler_ = std::thread([this] { fill_all(); });
    }

    ~BatchesAhead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        filler_.join();
    }

    BatchesAhead(const BatchesAhead&) = delete;
    BatchesAhead& operator=(const BatchesAhead&) = delete;

    // The next filled batch, valid until the next call; null after the last.
    Batch* next() {
        std::unique_lock lock(mutex_);
        if (holding_) {  // the batch handed out last goes back to be filled
            holding_ = false;
            ++free_;
            changed_.notify_all();
        }
        // Asleep at once: looking for the batch awake first (yielding) cost
        // more CPU than it saved in wall time.
        changed_.wait(lock, [&] { return filled_ > 0 || done_; });
        if (filled_ == 0) {
            if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
            return nullptr;
        }
        Batch* batch = &slots_[taken_ % slots];
        ++taken_;
        --filled_;
        holding_ = true;
        return batch;
    }

private:
    static constexpr std::size_t slots = 4;

    void fill_all() {
        std::size_t put = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return free_ > 0 || stopping_; });
                if (stopping_) break;
                --free_;
            }
            Batch& batch = slots_[put++ % slots];
            bool more = false;
            std::exception_ptr error;
            try {
                more = fill_(batch);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            ++filled_;
            error_ = error;
            done_ = !more;
            changed_.notify_all();
            if (done_) break;
        }
    }

    Fill fill_;
    std::array<Batch, slots> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t free_ = slots;  // slots the filling thread may fill
    std::size_t filled_ = 0;    // filled, not yet taken
    std::size_t taken_ = 0;
    bool holding_ = false;  // a batch is out with the caller
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread filler_;  // last: it starts once the rest is in place
};

}  // namespace wk3export
