#include "tools/wk3export/pipeline/records_ahead.h"

namespace wk3export {

const Record* next_record(CsvReader& reader, std::size_t width) {
    const Record* r = reader.next();
    while (r && r->blank() && width != 1) r = reader.next();
    return r;
}

RecordsAhead::RecordsAhead(CsvReader& reader, std::size_t width, bool first_of_file,
                           NumberReading read, std::size_t fields_read)
    : reader_(reader),
      width_(width),
      first_(first_of_file),
      read_(read),
      fields_read_(fields_read),
      ahead_([this](RecordBatch& batch) { return fill(batch); }) {}

bool RecordsAhead::fill(RecordBatch& batch) {
    // Enough records for a handover to be cheap beside them, few enough bytes
    // for the batches in flight to stay in the caches.
    constexpr std::size_t most_records = 1024, most_bytes = 64u << 10;
    batch.clear();
    // A fault of the reader leaves the records before it in the batch: they still go.
    while (batch.size() < most_records && batch.bytes() < most_bytes) {
        const Record* r = next_record(reader_, first_ ? 0 : width_);
        first_ = false;
        if (!r) return false;
        batch.add(*r, read_, fields_read_);
    }
    return true;
}

bool RecordsAhead::take_batch(RecordBatch& into) {
    RecordBatch* batch = ahead_.next();
    if (!batch) {
        into.clear();
        return false;
    }
    into.swap(*batch);  // what `into` held goes back to be filled
    return true;
}

const Record* RecordsAhead::next() {
    while (!batch_ || at_ == batch_->size()) {
        batch_ = ahead_.next();
        at_ = 0;
        if (!batch_) return nullptr;
    }
    batch_->get(at_++, record_);
    return &record_;
}

}  // namespace wk3export
