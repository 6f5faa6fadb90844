// Bounds-checked little-endian reads from a record body: a body too short for
// the fields its type carries is a malformed file, reported at the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/reading/wk3_reader.h"

namespace wk3dump {

class BodyFields {
public:
    explicit BodyFields(const Record& record) : record_(record) {}

    std::uint8_t u8(std::size_t offset) const;
    std::uint16_t u16(std::size_t offset) const;
    const unsigned char* bytes(std::size_t offset, std::size_t count) const;
    std::size_t size() const { return record_.body.size(); }

    // Throws FormatError unless the body holds at least `length` bytes.
    void require(std::size_t length) const;

private:
    const Record& record_;
};

}  // namespace wk3dump
