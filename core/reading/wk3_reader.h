// Reading a WK3 file back: its records, and the cell grid they describe.
// Used by wk3dump and by the tests' readable assertions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "wk3/limits.h"
#include "wk3/record_buffer.h"

namespace wk3dump {

struct Record {
    std::size_t offset = 0;  // of the 4-byte prefix in the file
    std::uint16_t type = 0;
    std::vector<unsigned char> body;
};

// The most a WK3 file of one worksheet holds: a record for every cell, a
// format record for every row, and the header and end records; each record
// at most the largest the format's record buffer takes.
constexpr std::size_t max_records =
    std::size_t{wk3::limits::columns} * wk3::limits::rows + wk3::limits::rows + 1024;
constexpr std::size_t max_file_bytes = max_records * wk3::record_buffer_size;

// A file that is not a sequence of whole records from BOF to EOF, or holds
// more than a worksheet can.
struct FormatError : std::runtime_error {
    FormatError(std::size_t offset, const std::string& what);
    std::size_t offset;
};

// The records of bytes from BOF, up to an EOF if there is one (a test's piece
// of a file need not end in one).
std::vector<Record> parse_records(const std::string& file_bytes);
// The records of bytes that start between two records of a file (its tail
// after the header, say) at `offset`; throws FormatError unless they divide
// into whole records.
std::vector<Record> split_records(const std::string& bytes, std::size_t offset = 0);
// The path that names standard input.
inline const std::string standard_input = "-";

// A whole file (standard_input: standard input), which must end in its EOF
// record; read no further than the largest file could be. Throws
// std::runtime_error when unreadable.
std::vector<Record> read_file(const std::string& path);

// The 10 bytes of an 80-bit extended real, as the nearest double.
double extended_to_double(const unsigned char* ten_bytes);

struct Cell {
    enum class Kind { number, label, na };
    std::uint16_t row = 0;
    std::uint8_t column = 0;
    Kind kind = Kind::number;
    double number = 0;  // kind number
    std::string text;   // kind label: the text after the prefix byte, up to its NUL
    char prefix = 0;    // kind label: the prefix byte
};

// Every NUMBER, LABEL and FORMULA record, in file order. Throws FormatError
// at the first cell on another sheet than the first cell's: one grid shows
// one sheet.
std::vector<Cell> cells(const std::vector<Record>& records);

// Name of a record type ("BOF", "NUMBER", ...), or "TYPE_n".
std::string type_name(std::uint16_t type);

}  // namespace wk3dump
