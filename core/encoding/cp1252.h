// The single-byte input encoding built in beside ISO-8859-1.
#pragma once

namespace wk3export {

// The code points of the bytes 0x80 to 0xFF of CP1252; 0 where it has no
// character. Above 0x9F they are ISO-8859-1's.
extern const char32_t cp1252_upper_half[128];

}  // namespace wk3export
