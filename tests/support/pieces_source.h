// Bytes in memory handed to the CSV reader in pieces of chosen sizes, as a
// file, a pipe or a decoder hands them: records, line breaks and doubled
// quotes then fall across reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "tools/wk3export/input/byte_source.h"

namespace wk3test {

class PiecesSource : public wk3export::ByteSource {
public:
    // `piece(k)`: the most the k-th read (from 0) hands out; at least 1.
    PiecesSource(std::string bytes, std::function<std::size_t(std::size_t)> piece)
        : bytes_(std::move(bytes)), piece_(std::move(piece)) {}
    std::size_t read(char* into, std::size_t n) override {
        const std::size_t count = std::min({n, piece_(calls_++), bytes_.size() - at_});
        std::memcpy(into, bytes_.data() + at_, count);
        at_ += count;
        return count;
    }
    void rewind() override { at_ = 0; }

private:
    std::string bytes_;
    std::function<std::size_t(std::size_t)> piece_;
    std::size_t at_ = 0;
    std::size_t calls_ = 0;
};

}  // namespace wk3test
