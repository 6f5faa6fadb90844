// Records copied out of the reader's block, so that another thread can go
// through them while the reader reads on (batches_ahead.h). A field is kept in
// 16 bytes, not as the reader's view: the copy, and what crosses from one
// core to the other, is about half the size; the thread that reads the
// batch rebuilds a record at a time in its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wk3export/inference/field_number.h"
#include "tools/wk3export/input/csv_reader.h"

namespace wk3export {

// Fields read as numbers ahead, on the thread that fills the batch, by the
// reading its user names; `readable`, bytes the texts may stand in and be
// read on into (read_field_numbers, value_syntax.h).
using NumberReading = void (*)(const FieldView* fields, std::size_t count, FieldNumber* numbers,
                               std::string_view readable);

class RecordBatch {
public:
    void clear();
    // A copy of the record: its bytes, its fields' texts, where it stands;
    // with `read`, its first `fields_read` fields read as numbers too.
    void add(const Record& record, NumberReading read = nullptr, std::size_t fields_read = 0);
    // Every field of every record read as a number.
    void read_numbers(NumberReading read);
    // Record i's fields as numbers, as many as were read.
    const FieldNumber* numbers(std::size_t i) const {
        return numbers_.empty() ? nullptr : numbers_.data() + records_[i].first_field;
    }

    std::size_t size() const { return records_.size(); }
    void swap(RecordBatch& other) noexcept {
        bytes_.swap(other.bytes_);
        records_.swap(other.records_);
        fields_.swap(other.fields_);
        unescaped_.swap(other.unescaped_);
        numbers_.swap(other.numbers_);
    }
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
    std::vector<FieldNumber> numbers_;      // per field, when read
};

}  // namespace wk3export
