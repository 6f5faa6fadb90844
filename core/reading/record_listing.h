// One line per record: offset (8 hex digits), type name, body length, and the
// fields of the types the engine writes, decoded.
#pragma once

#include <string>

#include "core/reading/wk3_reader.h"

namespace wk3dump {

// The listing line of a record, without a line end. Throws FormatError when
// the body is too short for the fields of its type.
std::string record_line(const Record& record);

// A label text in double quotes: quote, backslash and bytes outside printable
// ASCII escaped (\" \\ \xHH), so every byte of the text can be read off.
std::string quoted_text(const std::string& text);

}  // namespace wk3dump
