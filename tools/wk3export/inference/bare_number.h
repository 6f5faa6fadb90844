// The fast path of the number syntax (value_syntax.h): the common form read
// in one scan. It gives what the full syntax gives for every text it accepts;
// a test sweeps short and random texts to hold it to that.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "tools/wk3export/inference/field_number.h"

namespace wk3export {

// Digits with an optional minus and point, no blank, group or exponent,
// read in one scan: its decimals, and its value as from_chars gives it, both
// what the full number syntax gives of the same text. Anything else (a
// leading point or plus, a group, a percent, an exponent) gives decimals -1,
// and a value only where from_chars reads the whole of it to a finite number
// after a digit. Only the value syntax's entries (read_field_number and
// read_field_numbers, value_syntax.h) ask it; it is here for its test.
FieldNumber read_bare_number(std::string_view text);
#if defined(__x86_64__)
// The same scan in a vector register, where the processor has SSSE3 (which
// read_field_number uses then): here for the test that holds it to the other.
bool shuffled_reading_available();
FieldNumber read_shuffled_number(std::string_view text);
// The vector scan of `text` as read_field_numbers reads it with `readable`:
// the 16 bytes from the text's first loaded at once where they are all in it.
FieldNumber read_loaded_number(std::string_view text, std::string_view readable);
#endif

// The whole of [first, last) as a finite decimal number, as from_chars reads it.
std::optional<double> finite_value(const char* first, const char* last);

}  // namespace wk3export
