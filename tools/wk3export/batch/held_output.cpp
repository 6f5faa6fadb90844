/*
 * Keeps the text of a run in the order it arrived, for reading back line by line. Text gathers in
 * memory_ until it would pass memory_bound, then all of it moves to a spool file this object owns
 * and closes, and later text goes there directly. each_line plays the spool first and memory_
 * after it, so once a spool exists memory_ may hold only text newer than the spool's.
 */
#include "tools/wk3export/batch/held_output.h"

#include <utility>

#include "tools/wk3export/input/spool_file.h"

namespace wk3export {

HeldOutput::~HeldOutput() {
    if (spool_) std::fclose(spool_);
}

HeldOutput::HeldOutput(HeldOutput&& other) noexcept
    : memory_(std::move(other.memory_)),
      spool_(std::exchange(other.spool_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      last_(other.last_) {}

HeldOutput& HeldOutput::operator=(HeldOutput&& other) noexcept {
    // Without this test a self-move would close the very spool it is meant to keep.
    if (this != &other) {
        if (spool_) std::fclose(spool_);
        memory_ = std::move(other.memory_);
        spool_ = std::exchange(other.spool_, nullptr);
        size_ = std::exchange(other.size_, 0);
        last_ = other.last_;
    }
    return *this;
}

void HeldOutput::append(std::string_view text) {
    if (text.empty()) return;
    size_ += text.size();
    last_ = text.back();
    if (!spool_ && memory_.size() + text.size() > memory_bound) {
        SpoolFailure ignored;
        if (std::FILE* f = open_spool_file(ignored)) {
            // The spool is adopted only when it holds all of memory_; after a short write it is
            // closed, the text stays in memory, and the next append over the bound tries again.
            if (std::fwrite(memory_.data(), 1, memory_.size(), f) == memory_.size()) {
                spool_ = f;
                memory_.clear();
                memory_.shrink_to_fit();
            } else {
                std::fclose(f);
            }
        }
    }
    // What a spool that fails part-way does not take, memory keeps, after it.
    if (spool_ && memory_.empty())
        text.remove_prefix(std::fwrite(text.data(), 1, text.size(), spool_));
    memory_.append(text);
}

void HeldOutput::each_line(const std::function<void(std::string_view)>& line) const {
    std::string pending;
    auto take = [&](std::string_view block) {
        // A line cut by the end of a block waits in pending: the blocks "ab\nc" and "d\n" give
        // "ab" and then "cd".
        for (std::size_t end; (end = block.find('\n')) != std::string_view::npos;) {
            if (pending.empty()) {
                line(block.substr(0, end));
            } else {
                pending.append(block.substr(0, end));
                line(pending);
                pending.clear();
            }
            block.remove_prefix(end + 1);
        }
        pending.append(block);
    };
    if (spool_ && (std::fflush(spool_), std::fseek(spool_, 0, SEEK_SET) == 0)) {
        char block[1 << 14];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, spool_)) > 0;) take({block, n});
        // Leaves the stream at its end, where the next append has to write.
        std::fseek(spool_, 0, SEEK_END);
    }
    take(memory_);
    if (!pending.empty()) line(pending);
}

}  // namespace wk3export
