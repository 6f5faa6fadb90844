// Blank-padded fixed-width byte fields. Only 0x20 is a blank; no character set,
// case or locale rule applies.
#pragma once

#include <cstdint>

namespace wk3 {

// Length without trailing blanks.
std::uint64_t wk3_trimlen(const void* field, std::uint64_t width);

// Compares a and b as if the shorter were blank padded: 0 when equal, else
// +/- the 1-based position of the first difference, signed as a against b.
std::int64_t wk3_blankcmp(const void* a, std::uint64_t a_length, const void* b,
                          std::uint64_t b_length);

// Moves the non-blank content to the left ('L'/'l'), right ('R'/'r') or centre
// ('C'/'c'); any other mode moves nothing. Reports the content's length and
// new offset through the addresses that are not null.
void wk3_justify(void* field, std::int32_t width, int mode, std::int32_t* length,
                 std::int32_t* offset);

// The first of the bytes found in the set, else the default.
int wk3_findany(const void* bytes, std::int32_t count, const void* set, std::int32_t set_count,
                int default_byte);

// 1 when every byte equals value (or there are none), else 0.
int wk3_allsame(int value, const void* bytes, std::int32_t count);

}  // namespace wk3
