// The bytes gathered for the next write to a file, appended a record at a
// time: a copy and a count, none of a vector's bookkeeping per call.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace standin {

class WriteBuffer {
public:
    void append(const void* bytes, std::size_t n) {
        if (!fits(n)) grow(n);
        append_fitting(bytes, n);
    }
    bool fits(std::size_t n) const { return capacity_ - size_ >= n; }
    // append() when fits(n): no call to grow, so none of its frame.
    void append_fitting(const void* bytes, std::size_t n) {
        char* to = data_.get() + size_;
        const char* from = static_cast<const char*>(bytes);
        // A record of up to 32 bytes (a number's is 18) eight bytes at a
        // time, then the rest: no call, and each load the size of the
        // writer's stores, which it has only just made (a wider load would
        // wait for them all to reach the cache).
        if (n <= 32) {
            if (n >= 8) copy_piece<8>(to, from);
            if (n >= 16) copy_piece<8>(to + 8, from + 8);
            if (n >= 24) copy_piece<8>(to + 16, from + 16);
            if (n == 32) copy_piece<8>(to + 24, from + 24);
            std::size_t i = n & ~std::size_t{7};
            if (n & 4) copy_piece<4>(to + i, from + i), i += 4;
            if (n & 2) copy_piece<2>(to + i, from + i), i += 2;
            if (n & 1) to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
        size_ += n;
    }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    // The size at which the gathered bytes go to the file.
    static constexpr std::size_t limit = 64 * 1024;

private:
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
