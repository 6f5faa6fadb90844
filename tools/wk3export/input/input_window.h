// The input read again from its start, a stretch at a time, for the pass
// that knows where each record stands: the bytes of a record, held until a
// later one is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/unfilled_bytes.h"

namespace wk3export {

class InputWindow {
public:
    // Reads from the source's current place, which is the input's first byte.
    explicit InputWindow(ByteSource& source);

    // Bytes [at, at + n) of the input, valid until the next call; `at` is
    // never before that of an earlier call. Throws InputError when the input
    // ends before them: it is no longer what the first pass read.
    std::string_view bytes(std::uint64_t at, std::size_t n);

private:
    ByteSource& source_;
    std::size_t read_size_;  // read ahead of what is asked for
    UnfilledBytes buffer_;
    std::uint64_t base_ = 0;  // the input's offset of buffer_[0]
    std::size_t end_ = 0;     // bytes held
};

}  // namespace wk3export
