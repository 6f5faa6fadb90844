// Column kinds from display formats.
#pragma once

#include <cstdint>

#include "destination/control_block.h"

namespace wk3 {

constexpr std::uint8_t wk3_kind_plain = 0;
constexpr std::uint8_t wk3_kind_date = 1;
constexpr std::uint8_t wk3_kind_time = 2;
constexpr std::uint8_t wk3_kind_datetime = 3;

// Kind of a 12-byte blank-padded format name; case-sensitive.
std::uint8_t wk3_format_kind(const unsigned char* format_name);

// Fills the kind byte of every selected descriptor at its position and returns
// how many descriptors are selected.
std::int16_t wk3_classify_columns(const void* context, wk3_ctl* block);

}  // namespace wk3
