// The bytes gathered for the next write to a file, appended a record at a
// time: a copy and a count, none of a vector's bookkeeping per call.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace standin {

class WriteBuffer {
public:
    // The most a piece copied without a call has.
    static constexpr std::size_t small_piece = 32;

    void append(const void* bytes, std::size_t n) {
        if (!fits(n)) grow(n);
        append_fitting(bytes, n);
    }
    bool fits(std::size_t n) const { return capacity_ - size_ >= n; }
    // append() when fits(n): no call to grow, so none of its frame.
    void append_fitting(const void* bytes, std::size_t n) {
        if (n <= small_piece)
            append_small(bytes, n);
        else
            append_large(bytes, n);
    }
    // append_fitting() of at most small_piece bytes: a jump by the size to
    // the moves of that size, which every record of a run of numbers takes
    // alike, rather than a test for each piece.
    [[gnu::always_inline]] void append_small(const void* bytes, std::size_t n) {
        copy_small(data_.get() + size_, static_cast<const char*>(bytes), n,
                   std::make_index_sequence<small_piece + 1>());
        size_ += n;
    }
    // Out of line, so that the small piece's path keeps no registers for a call.
    [[gnu::noinline]] void append_large(const void* bytes, std::size_t n) {
        std::memcpy(data_.get() + size_, bytes, n);
        size_ += n;
    }
    // Room for `n` bytes in all, grown to it now rather than by an append.
    void reserve(std::size_t n) {
        if (capacity_ < n) grow(n - size_);
    }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    // The size at which the gathered bytes go to the file.
    static constexpr std::size_t limit = 64 * 1024;

private:
    // Eight bytes at a time, then the rest: each load the size of the
    // writer's stores, which it has only just made (a wider load would wait
    // for them all to reach the cache).
    template <std::size_t n>
    [[gnu::always_inline]] static void copy_exact(char* to, const char* from) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) copy_piece<8>(to + i, from + i);
        if constexpr (n % 8 >= 4) copy_piece<4>(to + i, from + i), i += 4;
        if constexpr (n % 4 >= 2) copy_piece<2>(to + i, from + i), i += 2;
        if constexpr (n % 2 == 1) to[i] = from[i];
    }
    template <std::size_t... sizes>
    [[gnu::always_inline]] static void copy_small(char* to, const char* from, std::size_t n,
                                                  std::index_sequence<sizes...>) {
        (void)((n == sizes && (copy_exact<sizes>(to, from), true)) || ...);
    }
    template <std::size_t size>
    static void copy_piece(char* to, const char* from) {
        char piece[size];
        std::memcpy(piece, from, size);
        std::memcpy(to, piece, size);
    }
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace standin
