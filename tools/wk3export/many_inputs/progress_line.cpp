#include "tools/wk3export/many_inputs/progress_line.h"

namespace wk3export {
namespace {

// Back to the line's start, and the line cleared to its end.
constexpr const char* erase_line = "\r\033[K";

}  // namespace

std::string batch_progress(std::size_t done, std::size_t all, std::size_t failed,
                           const std::string& under_way, bool dry_run) {
    std::string line = "wk3export: " + std::to_string(done) + " of " + std::to_string(all) +
                       (all == 1 ? " file, " : " files, ") + std::to_string(failed) + " failed";
    if (!under_way.empty()) line += (dry_run ? "; checking " : "; converting ") + under_way;
    return line;
}

void ProgressLine::show(const std::string& text) {
    if (!shown_) return;
    to_ << erase_line << text << std::flush;
    showing_ = true;
}

void ProgressLine::clear() {
    if (!showing_) return;
    to_ << erase_line << std::flush;
    showing_ = false;
}

}  // namespace wk3export
