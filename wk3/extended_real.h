// Doubles as the 10-byte x87 extended reals of NUMBER records.
#pragma once

#include <cstddef>

namespace wk3 {

constexpr std::size_t extended_real_size = 10;

// Writes the exact value of v, little-endian: 8 bytes of significand with its
// integer bit, then sign and 15-bit exponent. Both zeros give ten zero bytes.
// v must be finite.
void wk3_extended_real(double v, unsigned char* out);

}  // namespace wk3
