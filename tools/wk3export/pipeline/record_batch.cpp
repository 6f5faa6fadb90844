#include "tools/wk3export/pipeline/record_batch.h"

#include <algorithm>

namespace wk3export {

void RecordBatch::clear() {
    bytes_.clear();
    records_.clear();
    fields_.clear();
    unescaped_.clear();
    numbers_.clear();
}

void RecordBatch::add(const Record& record, NumberReading read, std::size_t fields_read) {
    const std::size_t raw_at = bytes_.size();
    bytes_.append(record.raw);
    records_.push_back(StoredRecord{record.start, record.at, raw_at, record.raw.size(),
                                    fields_.size(), record.fields.size()});
    const char* const raw = record.raw.data();
    for (const FieldView& f : record.fields) {
        const std::string_view t = f.text;
        const std::uint64_t size_quoted = std::uint64_t{t.size()} << 1 | (f.quoted ? 1 : 0);
        // A text in the raw bytes starts at its raw offset; the reader keeps
        // the others (doubled quotes unescaped) apart.
        if (t.data() == raw + f.raw_offset) {
            fields_.push_back(Field{raw_at + f.raw_offset, size_quoted});
        } else {
            unescaped_.push_back(UnescapedText{fields_.size(), f.raw_offset});
            fields_.push_back(Field{bytes_.size(), size_quoted});
            bytes_.append(t);
        }
    }
    if (!read) return;
    const std::size_t first = numbers_.size();
    numbers_.resize(first + record.fields.size());
    FieldNumber* const number = numbers_.data() + first;
    read(record.fields.data(), std::min(fields_read, record.fields.size()), number, record.raw);
}

void RecordBatch::read_numbers(NumberReading read) {
    numbers_.resize(fields_.size());
    const char* const base = bytes_.data();
    const Field* const field = fields_.data();
    // The texts as views a stretch at a time, each stretch read in one call.
    constexpr std::size_t stretch = 256;
    FieldView views[stretch];
    for (std::size_t first = 0; first < fields_.size(); first += stretch) {
        const std::size_t count = std::min(stretch, fields_.size() - first);
        for (std::size_t k = 0; k < count; ++k)
            views[k].text =
                std::string_view(base + field[first + k].at,
                                 static_cast<std::size_t>(field[first + k].size_quoted >> 1));
        read(views, count, numbers_.data() + first, bytes_);
    }
}

void RecordBatch::get(std::size_t i, Record& out) const {
    const StoredRecord& r = records_[i];
    const char* const base = bytes_.data();
    out.start = r.start;
    out.at = r.at;
    out.raw = std::string_view(base + r.raw_at, r.raw_size);
    out.fields.resize(r.fields);
    // One search a record: the list is in field order, so the loop below just steps along it.
    auto unescaped =
        std::lower_bound(unescaped_.begin(), unescaped_.end(), r.first_field,
                         [](const UnescapedText& u, std::size_t k) { return u.field < k; });
    for (std::size_t k = 0; k < r.fields; ++k) {
        const Field& f = fields_[r.first_field + k];
        FieldView& v = out.fields[k];
        v.text = std::string_view(base + f.at, static_cast<std::size_t>(f.size_quoted >> 1));
        v.quoted = (f.size_quoted & 1) != 0;
        if (unescaped != unescaped_.end() && unescaped->field == r.first_field + k) {
            v.raw_offset = unescaped->raw_offset;
            ++unescaped;
        } else {
            // Undoes the sum made in add(): a record at 100 with a field at 107 gives 7.
            v.raw_offset = static_cast<std::size_t>(f.at - r.raw_at);
        }
    }
}

}  // namespace wk3export
