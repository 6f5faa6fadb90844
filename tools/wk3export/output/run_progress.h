// A long conversion's progress on a terminal: once it has run a second, one
// line kept up to date on standard error with its pass and how far it is
// (the bytes the first pass has read, the rows the second has written),
// taken away before any other line and at the end. Shown only where asked
// (standard error a terminal, not -q); otherwise no thread is started.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "tools/wk3export/input/byte_source.h"

namespace wk3export {

class RunProgress {
public:
    RunProgress(std::ostream& to, bool shown, std::string file,
                std::chrono::milliseconds after = std::chrono::seconds(1),
                std::chrono::milliseconds every = std::chrono::milliseconds(250));
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void bytes_read(std::size_t n) { bytes_.fetch_add(n, std::memory_order_relaxed); }
    void second_pass(std::size_t rows);
    void row_written() { rows_.fetch_add(1, std::memory_order_relaxed); }
    // Takes the line away until the next update, for a line of another kind.
    void clear();
    // Writes `text` and a line break to `out` with the line taken away first.
    void print(std::ostream& out, const std::string& text);
    // Takes it away for good, and stops the thread.
    void stop();

    // "wk3export: FILE: pass 1, 12 MB read", "...: pass 2, 4000 of 8191 rows".
    static std::string line(const std::string& file, int pass, std::size_t bytes, std::size_t rows,
                            std::size_t of_rows);

private:
    void watch();

    std::ostream& to_;
    const std::string file_;
    const std::chrono::milliseconds after_, every_;
    std::atomic<std::size_t> bytes_{0}, rows_{0}, of_rows_{0};
    std::atomic<int> pass_{1};
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    bool showing_ = false;
    std::thread watcher_;
};

// The source's reads counted for a RunProgress.
class CountedSource : public ByteSource {
public:
    CountedSource(std::unique_ptr<ByteSource> inner, RunProgress& progress)
        : inner_(std::move(inner)), progress_(progress) {}
    std::size_t read(char* into, std::size_t n) override {
        const std::size_t got = inner_->read(into, n);
        progress_.bytes_read(got);
        return got;
    }
    void rewind() override { inner_->rewind(); }
    void check_unchanged() override { inner_->check_unchanged(); }

private:
    std::unique_ptr<ByteSource> inner_;
    RunProgress& progress_;
};

}  // namespace wk3export
