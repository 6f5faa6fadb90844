// RFC 4180 CSV, read record by record: quoted fields with embedded
// delimiters, quotes and line breaks, CRLF, LF or CR records, an optional
// UTF-8 byte-order mark. The input is read in blocks; a record's fields are
// views into the block, so nothing is kept per field beyond the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/input_error.h"
#include "tools/wk3export/input/unfilled_bytes.h"
#include "wk3/limits.h"

namespace wk3export {

// The longest record the reader holds, its line breaks included: far beyond a
// worksheet row (256 labels of 2032 bytes), so that a longer one is a quote
// left open or no table at all, refused before it fills the memory.
constexpr std::size_t max_record_bytes = 4u << 20;

// A reader's limit on fields that only the record's bytes bound.
constexpr std::size_t unlimited_fields = static_cast<std::size_t>(-1);

struct FieldView {
    std::string_view text;       // unquoted content
    std::size_t raw_offset = 0;  // of the first content byte within the record's raw bytes
    bool quoted = false;
};

// One record; its views hold until the reader's next call.
struct Record {
    Position start;        // of the record's first byte
    std::uint64_t at = 0;  // of the same byte in the input, counted from its first
    std::string_view raw;  // the record's bytes as in the file, its line break included
    std::vector<FieldView> fields;

    bool blank() const { return fields.size() == 1 && !fields[0].quoted && fields[0].text.empty(); }
    // Where field k's first content character (after an opening quote) stands.
    Position where(std::size_t k) const;
    // Where byte `offset` of field k's text stands.
    Position where_in(std::size_t k, std::size_t offset) const;
};

class CsvReader {
public:
    // Reads from the source's current place; a record of more than
    // `max_fields` fields is refused.
    CsvReader(ByteSource& source, char delimiter = ',',
              std::size_t max_fields = wk3::limits::columns);
    // Reads bytes held elsewhere, as long as it reads, as a whole input.
    CsvReader(std::string_view held, char delimiter, std::size_t max_fields);

    // The next record, or null at the end of the input. Blank lines at the
    // very end are an editor's leftover, not records. Throws InputError for a
    // NUL byte, an unterminated quote, text after a closing quote, a record of
    // more than the fields it takes, and one of more than max_record_bytes.
    const Record* next();

    // Reads as from a record's start within a larger input: no byte-order
    // mark, and that record at input byte `at` on line `line`. Before next().
    void continue_at(std::uint64_t at, int line);
    // Where the reader stands after the records handed out: the input byte
    // and line of the next, and the bytes it holds from there. Only while no
    // blank record waits to be handed out (waiting_records()).
    std::uint64_t offset() const { return dropped_ + begin_; }
    int line() const { return line_; }
    std::string_view unread() const { return {bytes_ + begin_, end_ - begin_}; }
    bool waiting_records() const { return blanks_waiting_ > 0 || holding_; }

    // Splits every record a byte at a time, as the reader does where its
    // 64-byte blocks stop: the records are the same, which tests hold it to.
    void split_bytewise() { in_blocks_ = false; }

private:
    enum class Parse { done, need_more };
    const Record* next_in_file();
    Parse parse(std::size_t from);
    bool refill();

    ByteSource* source_;  // null for bytes held elsewhere
    char delimiter_;
    std::size_t max_fields_;
    bool in_blocks_;  // plain fields split 64 bytes at a time
    UnfilledBytes buffer_;
    const char* bytes_;          // buffer_'s, or those held elsewhere
    std::size_t begin_ = 0;      // first byte not yet handed out
    std::size_t end_ = 0;        // bytes held
    std::uint64_t dropped_ = 0;  // bytes of the input before bytes_[0]
    bool at_eof_ = false;
    bool first_ = true;
    int line_ = 1;
    Record record_;
    // Blank records not yet handed out: records only if another follows.
    int blanks_waiting_ = 0;
    int next_blank_line_ = 0;
    bool holding_ = false;  // record_ follows the waiting blank records
    Record blank_;
    std::string unquoted_;  // fields whose doubled quotes were undone
    struct Unquoted {
        std::size_t field, at, size;
    };
    std::vector<Unquoted> unquoted_fields_;
};

// Reads the source past its first `bytes` bytes, `lines` lines that are no
// table, and has the reader start there. Before the reader's first next().
void start_after_lines(ByteSource& source, CsvReader& reader, std::uint64_t bytes, int lines);

// Where byte `offset` of a field's text stands, from where its content starts.
Position position_in_field(Position start, std::string_view text, bool quoted, std::size_t offset);

}  // namespace wk3export
