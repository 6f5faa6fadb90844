#include "tools/wk3export/input/input_window.h"

#include <algorithm>
#include <cstring>

#include "tools/wk3export/input/input_error.h"

namespace wk3export {
namespace {
constexpr std::size_t read_size = 256u << 10;
}  // namespace

InputWindow::InputWindow(ByteSource& source)
    : source_(source), read_size_(read_block(source, read_size)) {}

std::string_view InputWindow::bytes(std::uint64_t at, std::size_t n) {
    if (n == 0) return {};
    if (at < base_) throw InputError("the file changed while it was read");
    if (at + n > base_ + end_) {
        // What is before `at` is not asked for again.
        const std::size_t keep_from =
            static_cast<std::size_t>(std::min<std::uint64_t>(at - base_, end_));
        if (keep_from < end_)  // an empty buffer has no data to move
            std::memmove(buffer_.data(), buffer_.data() + keep_from, end_ - keep_from);
        end_ -= keep_from;
        base_ += keep_from;
        // Bytes between the held ones and `at` (a line the first pass left
        // out) are read and passed over.
        while (base_ + end_ < at + n) {
            const std::size_t wanted = static_cast<std::size_t>(at + n - base_);
            if (buffer_.size() < wanted + read_size_) buffer_.resize(wanted + read_size_);
            const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
            if (got == 0) throw InputError("the file changed while it was read: it has fewer rows");
            end_ += got;
            if (base_ + end_ <= at) {  // all before `at`
                base_ += end_;
                end_ = 0;
            } else if (base_ < at) {
                const std::size_t skip = static_cast<std::size_t>(at - base_);
                std::memmove(buffer_.data(), buffer_.data() + skip, end_ - skip);
                end_ -= skip;
                base_ = at;
            }
        }
    }
    return std::string_view(buffer_.data() + (at - base_), n);
}

}  // namespace wk3export
