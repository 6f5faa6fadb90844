// A long run's progress line: its words, that it comes only once the run has
// lasted, that other lines take it away, and that it is gone at the end.
#include <chrono>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include <gtest/gtest.h>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/output/run_progress.h"

namespace wk3export {
namespace run_progress_cases {
namespace {

using namespace std::chrono_literals;

// What the watching thread writes, read by the test as it goes.
class Written : public std::streambuf {
public:
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // Waits until `part` is written, for at most a minute of a loaded machine.
    bool shows(const std::string& part) {
        for (int i = 0; i < 60000 && text().find(part) == std::string::npos; ++i)
            std::this_thread::sleep_for(1ms);
        return text().find(part) != std::string::npos;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            std::lock_guard lock(mutex_);
            text_ += traits_type::to_char_type(c);
        }
        return c;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

TEST(RunProgress, SaysThePassAndHowFarItIs) {
    EXPECT_EQ(RunProgress::line("a.csv", 1, 12345678, 0, 0),
              "wk3export: a.csv: pass 1, 12 MB read");
    EXPECT_EQ(RunProgress::line("a.csv", 2, 0, 4000, 8191),
              "wk3export: a.csv: pass 2, 4000 of 8191 rows");
}

TEST(RunProgress, CountsTheSourcesBytesAndTheRowsAndEndsCleared) {
    Written written;
    std::ostream out(&written);
    std::ostringstream other;
    {
        RunProgress progress(out, true, "a.csv", 0ms, 1ms);
        CountedSource source(std::make_unique<MemorySource>(std::string(3000000, 'x')), progress);
        std::string block(1u << 20, '\0');
        while (source.read(block.data(), block.size()) > 0) {}
        EXPECT_TRUE(written.shows("\r\033[Kwk3export: a.csv: pass 1, 3 MB read"));
        progress.print(other, "a line of its own");
        progress.second_pass(2);
        progress.row_written();
        EXPECT_TRUE(written.shows("\r\033[Kwk3export: a.csv: pass 2, 1 of 2 rows"));
        progress.stop();
        EXPECT_EQ(other.str(), "a line of its own\n");
    }
    const std::string shown = written.text();
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
}

TEST(RunProgress, ShowsNothingBeforeItsTimeNorWhereNotShown) {
    std::ostringstream early, hidden;
    {
        RunProgress progress(early, true, "a.csv", 10s, 5ms);
        progress.bytes_read(1);
    }
    {
        RunProgress progress(hidden, false, "a.csv", 0ms, 5ms);
        progress.bytes_read(1);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(early.str(), "");
    EXPECT_EQ(hidden.str(), "");
}

}  // namespace
}  // namespace run_progress_cases
}  // namespace wk3export
