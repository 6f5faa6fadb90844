// Records copied out of the reader's block, so that another thread can go
// through them while the reader reads on (read_ahead.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/wk3export/csv_reader.h"

namespace wk3export {

class RecordBatch {
public:
    void clear();
    // A copy of the record: its bytes, its fields' texts, where it stands.
    void add(const Record& record);
    // Points the copies' views at the bytes, which no longer move; the
    // records are read only after it.
    void seal();

    std::size_t size() const { return count_; }
    std::size_t bytes() const { return bytes_.size(); }
    const Record& operator[](std::size_t i) const { return records_[i]; }

private:
    struct Span {
        std::size_t at, size;
    };
    std::string bytes_;
    std::vector<Record> records_;  // kept between batches, with their fields' room
    std::vector<Span> spans_;      // per record its raw bytes, then each field's text
    std::size_t count_ = 0;
};

}  // namespace wk3export
