// What one worksheet as the engine writes it can hold. Constants only, so that
// the tools and the stand-in's messages can state the same limits.
#pragma once

namespace wk3::limits {

constexpr int columns = 256;  // a cell's column is one byte
constexpr int rows = 8192;    // worksheet rows, a header row among them
// A column name: the width of the name field of the host's column descriptor.
constexpr int name_bytes = 40;
// A label's text: what the largest record body holds after the address and prefix.
constexpr int label_bytes = 2032;

}  // namespace wk3::limits
