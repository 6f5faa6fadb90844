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
        if (capacity_ - size_ < n) grow(n);
        char* to = data_.get() + size_;
        const char* from = static_cast<const char*>(bytes);
        // A record of up to 32 bytes (a number's is 18) in two copies of a
        // fixed size, which need no call.
        if (n >= 16 && n <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n > 0) {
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
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace standin
