// Records copied out of the reader's block, so that another thread can go
// through them while the reader reads on (batches_ahead.h). A field is kept in
// 16 bytes, not as the reader's view: the copy, and what crosses from one
// core to the other, is about half the size; the thread that reads the
// batch rebuilds a record at a time in its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wk3export/input/csv_reader.h"

namespace wk3export {

class RecordBatch {
public:
    void clear();
    // A copy of the record: its bytes, its fields' texts, where it stands.
    void add(const Record& record);

    std::size_t size() const { return records_.size(); }
    std::size_t bytes() const { return bytes_.size(); }
    // Record i as it was added, into `out`, whose views hold as long as the
    // batch is not changed.
    void get(std::size_t i, Record& out) const;

private:
    struct StoredRecord {
        Position start;
        std::uint64_t at;
        std::size_t raw_at, raw_size;
        std::size_t first_field, fields;
    };
    struct Field {
        std::uint64_t at;           // of the text in bytes_
        std::uint64_t size_quoted;  // size << 1 | quoted
    };
    struct UnescapedText {  // a field whose text differs from its raw bytes (quotes undone)
        std::size_t field;  // its index in fields_
        std::size_t raw_offset;
    };
    std::string bytes_;
    std::vector<StoredRecord> records_;
    std::vector<Field> fields_;
    std::vector<UnescapedText> unescaped_;  // in field order
};

}  // namespace wk3export
