#include "host/write_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace standin {
namespace {

// Pieces of every size a record has and more, one after another and past a
// growth of the buffer: the bytes come out as they went in, in order.
TEST(WriteBuffer, KeepsEveryPieceWhole) {
    WriteBuffer buffer;
    std::string want;
    for (int round = 0; round < 3; ++round)
        for (std::size_t n = 0; n <= 40; ++n) {
            std::string piece;
            for (std::size_t i = 0; i < n; ++i)
                piece +=
                    static_cast<char>('a' + (i * 7 + n + static_cast<std::size_t>(round)) % 26);
            buffer.append(piece.data(), piece.size());
            want += piece;
        }
    const std::string big(WriteBuffer::limit + 3, 'z');
    buffer.append(big.data(), big.size());
    want += big;
    ASSERT_EQ(buffer.size(), want.size());
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), want);
}

}  // namespace
}  // namespace standin
