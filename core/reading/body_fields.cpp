#include "core/reading/body_fields.h"

#include <string>

#include "engine/bytes.h"

namespace wk3dump {

void BodyFields::require(std::size_t length) const {
    if (record_.body.size() >= length) return;
    throw FormatError(record_.offset, type_name(record_.type) + " record body has " +
                                          std::to_string(record_.body.size()) +
                                          " bytes, its fields need " + std::to_string(length));
}

const unsigned char* BodyFields::bytes(std::size_t offset, std::size_t count) const {
    require(offset + count);
    return record_.body.data() + offset;
}

std::uint8_t BodyFields::u8(std::size_t offset) const { return *bytes(offset, 1); }

std::uint16_t BodyFields::u16(std::size_t offset) const {
    return wk3::load_u16(bytes(offset, 2), 0);
}

}  // namespace wk3dump
