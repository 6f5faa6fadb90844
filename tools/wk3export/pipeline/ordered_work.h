// Jobs done on several threads at once and taken back in the order they
// were given: the first pass's blocks of the input, surveyed apart and
// joined in order on the calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

namespace wk3export {

template <typename Job>
class OrderedWork {
public:
    // `work` does one job on one of `threads` threads and throws nothing; at
    // most `slots` jobs are given and not yet taken back.
    using Work = std::function<void(Job&)>;

    OrderedWork(std::size_t threads, std::size_t slots, Work work)
        : work_(std::move(work)), jobs_(slots), state_(slots, State::free) {
#ifndef _WIN32
        // The working threads take no signals: the handlers stay on the
        // calling thread, which owns the files they remove.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
#endif
        try {
            for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work_all(); });
        } catch (...) {
            stop();
#ifndef _WIN32
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
            throw;
        }
#ifndef _WIN32
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    }
    ~OrderedWork() { stop(); }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Whether another job may be given now.
    bool room() const { return given_ - taken_ < jobs_.size(); }
    // The job to fill and give next, where room().
    Job& next_job() { return jobs_[given_ % jobs_.size()]; }
    void give() {
        {
            std::lock_guard lock(mutex_);
            state_[given_ % jobs_.size()] = State::given;
            ++given_;
        }
        changed_.notify_all();
    }
    // Jobs given and not yet taken back.
    std::size_t pending() const { return given_ - taken_; }
    // The oldest job given, once done; it stays the caller's until release().
    Job& take() {
        const std::size_t slot = taken_ % jobs_.size();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return state_[slot] == State::done; });
        return jobs_[slot];
    }
    void release() {
        std::lock_guard lock(mutex_);
        state_[taken_ % jobs_.size()] = State::free;
        ++taken_;
    }
    // Job k of those pending, 0 the oldest; done or not, once stop() returned.
    Job& pending_job(std::size_t k) { return jobs_[(taken_ + k) % jobs_.size()]; }

    // Waits for the jobs being done and starts no other.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    enum class State { free, given, working, done };

    void work_all() {
        for (;;) {
            std::size_t slot;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || started_ < given_; });
                if (stopping_) return;
                slot = started_++ % jobs_.size();
                state_[slot] = State::working;
            }
            work_(jobs_[slot]);
            {
                std::lock_guard lock(mutex_);
                state_[slot] = State::done;
            }
            done_.notify_all();
        }
    }

    Work work_;
    std::vector<Job> jobs_;
    std::vector<State> state_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a job given, or stopping
    std::condition_variable done_;     // a job done
    std::size_t given_ = 0;
    std::size_t started_ = 0;
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace wk3export
