// A batch's progress on a terminal: one line kept up to date in place (files
// done of all, failures so far, the file under way), taken away before any
// other line is printed and at the end. Nothing where standard error is no
// terminal, or with -q.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace wk3export {

// "3 of 10 files, 1 failed; converting c.csv" (checking with --dry-run).
std::string batch_progress(std::size_t done, std::size_t all, std::size_t failed,
                           const std::string& under_way, bool dry_run);

class ProgressLine {
public:
    ProgressLine(std::ostream& to, bool shown) : to_(to), shown_(shown) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const std::string& text);
    void clear();

private:
    std::ostream& to_;
    bool shown_;
    bool showing_ = false;
};

}  // namespace wk3export
