#include "tools/wk3export/many_inputs/held_output.h"

#include <algorithm>
#include <utility>

#include "tools/wk3export/input/spool_file.h"

namespace wk3export {

namespace {

// The one spool of the process, and how many HeldOutputs hold bytes there;
// closed (and so emptied) when the last lets go.
struct SharedSpool {
    std::FILE* file = nullptr;
    std::size_t sharers = 0;
    long end = 0;
};

SharedSpool& shared_spool() {
    static SharedSpool spool;
    return spool;
}

}  // namespace

HeldOutput::~HeldOutput() { release(); }

void HeldOutput::release() {
    if (!spooling_) return;
    spooling_ = false;
    spooled_.clear();
    SharedSpool& s = shared_spool();
    if (--s.sharers == 0 && s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
        s.end = 0;
    }
}

HeldOutput::HeldOutput(HeldOutput&& other) noexcept
    : memory_(std::move(other.memory_)),
      spooled_(std::move(other.spooled_)),
      spooling_(std::exchange(other.spooling_, false)),
      size_(std::exchange(other.size_, 0)),
      last_(other.last_) {}

HeldOutput& HeldOutput::operator=(HeldOutput&& other) noexcept {
    if (this != &other) {
        release();
        memory_ = std::move(other.memory_);
        spooled_ = std::move(other.spooled_);
        spooling_ = std::exchange(other.spooling_, false);
        size_ = std::exchange(other.size_, 0);
        last_ = other.last_;
    }
    return *this;
}

// Writes what of `text` the spool takes at its end, and leaves the rest.
void HeldOutput::spool(std::string_view& text) {
    SharedSpool& s = shared_spool();
    if (s.file == nullptr || std::fseek(s.file, s.end, SEEK_SET) != 0) return;
    const std::size_t n = std::fwrite(text.data(), 1, text.size(), s.file);
    if (n == 0) return;
    if (!spooled_.empty() &&
        spooled_.back().at + static_cast<long>(spooled_.back().length) == s.end)
        spooled_.back().length += n;
    else
        spooled_.push_back({s.end, n});
    s.end += static_cast<long>(n);
    text.remove_prefix(n);
}

void HeldOutput::append(std::string_view text) {
    if (text.empty()) return;
    size_ += text.size();
    last_ = text.back();
    if (!spooling_ && memory_.size() + text.size() > memory_bound) {
        SharedSpool& s = shared_spool();
        if (s.file == nullptr) {
            SpoolFailure ignored;
            s.file = open_spool_file(ignored);
        }
        if (s.file != nullptr) {
            ++s.sharers;
            spooling_ = true;
            std::string_view held = memory_;
            spool(held);
            memory_.erase(0, memory_.size() - held.size());
            if (memory_.empty()) memory_.shrink_to_fit();
        }
    }
    // What a spool that fails part-way does not take, memory keeps, after it.
    if (spooling_ && memory_.empty()) spool(text);
    memory_.append(text);
}

void HeldOutput::each_line(const std::function<void(std::string_view)>& line) const {
    std::string pending;
    auto take = [&](std::string_view block) {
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
    std::FILE* spool = shared_spool().file;
    if (spool != nullptr && !spooled_.empty() && std::fflush(spool) == 0) {
        char block[1 << 14];
        for (const Extent& e : spooled_) {
            if (std::fseek(spool, e.at, SEEK_SET) != 0) break;
            for (std::size_t left = e.length, n; left > 0; left -= n) {
                n = std::fread(block, 1, std::min(left, sizeof block), spool);
                if (n == 0) break;
                take({block, n});
            }
        }
    }
    take(memory_);
    if (!pending.empty()) line(pending);
}

}  // namespace wk3export
