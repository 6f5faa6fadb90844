// The records of a CSV file read ahead, on a thread of their own, for the
// thread that surveys or converts them.
#pragma once

#include <cstddef>

#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/pipeline/batches_ahead.h"
#include "tools/wk3export/pipeline/record_batch.h"

namespace wk3export {

// The next record: a blank line is skipped where it cannot be a value, in a
// file of more than one column (`width`, 0 before the first record is read).
const Record* next_record(CsvReader& reader, std::size_t width);

class RecordsAhead {
public:
    // The reader's records from its current place, skipped as next_record
    // skips them; `first_of_file` when the file's first record comes next,
    // which is never blank.
    RecordsAhead(CsvReader& reader, std::size_t width, bool first_of_file);

    // The next record, valid until the next call; null after the last.
    // Throws what reading throws, in its place.
    const Record* next();

private:
    bool fill(RecordBatch& batch);  // on the reading thread

    CsvReader& reader_;
    const std::size_t width_;
    bool first_;
    const RecordBatch* batch_ = nullptr;
    std::size_t at_ = 0;
    Record record_;                    // the one handed out, rebuilt here from the batch
    BatchesAhead<RecordBatch> ahead_;  // last: it starts once the rest is in place
};

}  // namespace wk3export
