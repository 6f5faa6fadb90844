// The write buffer's growth, which the plain append path never reaches.
#include "host/write_buffer.h"

#include <algorithm>

namespace standin {

void WriteBuffer::grow(std::size_t n) {
    const std::size_t capacity = std::max({2 * capacity_, size_ + n, limit});
    auto data =
        std::make_unique_for_overwrite<char[]>(capacity);  // unwritten: a small file touches little
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

}  // namespace standin
