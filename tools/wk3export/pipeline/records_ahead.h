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
    // With `read`, the first `fields_read` fields of each record are read as
    // numbers there too (numbers()).
    RecordsAhead(CsvReader& reader, std::size_t width, bool first_of_file,
                 NumberReading read = nullptr, std::size_t fields_read = 0);

    // The next record, valid until the next call; null after the last.
    // Throws what reading throws, in its place.
    const Record* next();
    // Or a batch at a time: the next one swapped into `into`; false, `into`
    // emptied, after the last. Not mixed with next().
    bool take_batch(RecordBatch& into);
    // The first fields of the record next() gave, as numbers; null without `read`.
    const FieldNumber* numbers() const { return batch_->numbers(at_ - 1); }

private:
    bool fill(RecordBatch& batch);  // on the reading thread

    CsvReader& reader_;
    const std::size_t width_;
    bool first_;
    const NumberReading read_;
    const std::size_t fields_read_;
    const RecordBatch* batch_ = nullptr;
    std::size_t at_ = 0;
    Record record_;                    // the one handed out, rebuilt here from the batch
    BatchesAhead<RecordBatch> ahead_;  // last: it starts once the rest is in place
};

}  // namespace wk3export
