/*
 * Copies records into one string and notes each text as an offset and size, because the string may
 * move while it grows. The order of calls is clear, add for each record, seal, then reading; until
 * seal the copies' views still point into the reader's memory.
 */
#include "tools/wk3export/record_batch.h"

namespace wk3export {

void RecordBatch::clear() {
    bytes_.clear();
    spans_.clear();
    count_ = 0;
}

void RecordBatch::add(const Record& record) {
    // Records left from an earlier batch are filled again before new ones are made.
    if (count_ == records_.size()) records_.emplace_back();
    Record& copy = records_[count_++];
    const std::size_t raw_at = bytes_.size();
    bytes_.append(record.raw);
    spans_.push_back({raw_at, record.raw.size()});
    copy.start = record.start;
    copy.fields.assign(record.fields.begin(), record.fields.end());
    const char* const raw = record.raw.data();
    for (const FieldView& f : record.fields) {
        const std::string_view t = f.text;
        const bool in_raw =
            !t.empty() && t.data() >= raw && t.data() + t.size() <= raw + record.raw.size();
        if (in_raw) {
            // A text 3 bytes into a record stored at 100 gets offset 103.
            spans_.push_back({raw_at + static_cast<std::size_t>(t.data() - raw), t.size()});
        } else {  // undone doubled quotes, kept apart by the reader
            spans_.push_back({bytes_.size(), t.size()});
            bytes_.append(t);
        }
    }
}

void RecordBatch::seal() {
    const char* const base = bytes_.data();
    auto view = [&](const Span& s) { return std::string_view(base + s.at, s.size); };
    std::size_t next = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        Record& r = records_[i];
        // Takes the spans in the order add pushed them, raw first.
        r.raw = view(spans_[next++]);
        for (FieldView& f : r.fields) f.text = view(spans_[next++]);
    }
}

}  // namespace wk3export
