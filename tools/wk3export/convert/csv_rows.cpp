#include "tools/wk3export/convert/csv_rows.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/data_set/worksheet_limits.h"
#include "tools/wk3export/convert/row_conversion.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/input/input_window.h"
#include "tools/wk3export/pipeline/batches_ahead.h"
#include "tools/wk3export/pipeline/packed_rows.h"
#include "tools/wk3export/pipeline/records_ahead.h"

namespace wk3export {

// Three threads: reading records, converting them into packed rows, and the
// calling one, which unpacks them for the engine. With the cells the first
// pass kept, two: the converting one reads the input itself. On one core, or
// for a small input, the calling one alone.
struct CsvRows::Threads {
    Threads(ByteSource& source, const std::vector<ColumnPlan>& columns, std::size_t rows,
            const Options& options, const ThreadPlan& threads, const TextEncoder& encoder,
            WarningSink warn, std::size_t input_fields, const CellSpool* kept);
    bool next(std::vector<standin::Value>& row);

    struct Batch {
        PackedRows rows;
        std::vector<std::pair<std::size_t, InputError>> warnings;  // said before row .first
    };
    bool fill(Batch& batch);  // on the converting thread

    ByteSource& source_;              // checked on the calling thread once the others have stopped
    const std::size_t input_fields_;  // 0: the columns are every field, in order
    const std::vector<std::size_t> fields_;  // else the index of each column's field
    std::optional<CsvReader> reader_;        // the reading thread's, once records_ runs
    std::size_t record_width_ = 0;           // of the records reader_ reads
    bool first_record_ = false;              // the file's first comes next
    // Else, the converting thread's.
    const CellSpool* kept_;
    std::optional<InputWindow> window_;  // none when no text is read again
    std::string_view kept_bytes(const CellSpool::StoredRecord& r) {
        return window_ ? window_->bytes(r.at, r.raw_size) : std::string_view();
    }
    void check_source();
    // A record read again (null: the input ended) converted into `row`.
    void convert_read(const Record* r, std::vector<standin::Value>& row);
    std::size_t next_kept_ = 0;
    Record record_;  // rebuilt from kept_ for each row

    // The converting thread's.
    RowConverter converter_;
    std::size_t rows_left_;
    std::size_t rows_per_batch_;
    Batch* filling_ = nullptr;
    std::vector<standin::Value> row_;  // converted here, then packed
    Record narrowed_;                  // the fields of fields_ alone

    // The calling thread's.
    WarningSink warn_;
    Batch* batch_ = nullptr;
    std::size_t at_ = 0;      // the next row of batch_
    std::size_t warned_ = 0;  // the warnings of batch_ said
    bool ended_ = false;

    // Destroyed in reverse order: the converting thread, which reads
    // records, stops before the reading thread.
    std::optional<RecordsAhead> records_;
    std::optional<BatchesAhead<Batch>> ahead_;
};

namespace {

// The index of each column's field, or none when the columns are the
// records' fields in their order.
std::vector<std::size_t> chosen_fields(const std::vector<ColumnPlan>& columns,
                                       std::size_t input_fields) {
    std::vector<std::size_t> fields;
    if (input_fields > 0)
        for (const ColumnPlan& c : columns) fields.push_back(c.field);
    return fields;
}

// The record's fields that `fields` name, in that order, into `out`; a field
// a short record lacks is empty.
const Record& kept_fields(const Record& record, const std::vector<std::size_t>& fields,
                          std::size_t input_fields, Record& out) {
    if (record.fields.size() > input_fields)
        throw InputError(record.where(input_fields), "the file changed while it was read");
    out.start = record.start;
    out.raw = record.raw;
    out.fields.resize(fields.size());
    const FieldView absent{std::string_view(), record.raw.size(), false};
    for (std::size_t j = 0; j < fields.size(); ++j)
        out.fields[j] = fields[j] < record.fields.size() ? record.fields[fields[j]] : absent;
    return out;
}

// Rows enough for a handover to be cheap beside them, few enough for the
// batches in flight to stay in the cores' caches however wide the labels.
std::size_t rows_per_batch(const std::vector<ColumnPlan>& columns) {
    std::size_t row_bytes = 1;
    for (const ColumnPlan& c : columns)
        row_bytes += c.type == ColumnType::character ? 32 + c.width : 16;
    return std::clamp<std::size_t>((64u << 10) / row_bytes, 1, 512);
}

}  // namespace

CsvRows::Threads::Threads(ByteSource& source, const std::vector<ColumnPlan>& columns,
                          std::size_t rows, const Options& o, const ThreadPlan& threads,
                          const TextEncoder& encoder, WarningSink warn, std::size_t input_fields,
                          const CellSpool* kept)
    : source_(source),
      input_fields_(input_fields),
      fields_(chosen_fields(columns, input_fields)),
      kept_(kept),
      converter_(columns, ValueForms{o.decimal, o.date_forms(), &o.markers()}, encoder,
                 [this](const InputError& w) {
                     if (filling_)
                         filling_->warnings.emplace_back(filling_->rows.size(), w);
                     else
                         warn_(w);
                 }),
      rows_left_(rows),
      rows_per_batch_(rows_per_batch(columns)),
      warn_(std::move(warn)) {
    source.rewind();
    if (kept_) {
        if (kept_->records() < rows) throw InputError("the file changed while it was read");
        // With every value kept, the input is not read again: all that is
        // written is what the first pass read, so no later change can mix in,
        // and the file is held only to be the one it was.
        if (kept_->texts_read_again()) window_.emplace(source);
        // On one core the rows are made as they are asked for: a thread of
        // their own would only add packing them for it. So also rows without
        // labels, which come from the spool faster than they are packed and
        // handed over: the thread saves no time there, and costs CPU. So also a
        // small input.
        const bool labels = std::any_of(columns.begin(), columns.end(), [](const ColumnPlan& c) {
            return c.type == ColumnType::character;
        });
        const bool small =
            rows == 0 ||
            kept_->record(rows - 1).at + kept_->record(rows - 1).raw_size < small_input_bytes;
        if (!threads.rows_ahead || !labels || small) return;
    } else {
        reader_.emplace(source, o.delimiter, input_fields > 0 ? unlimited_fields : max_columns);
        start_after_lines(source, *reader_, o.preamble.bytes, o.preamble.lines);
        if (o.input_header && !next_record(*reader_, 0))
            throw InputError("the file changed while it was read");
        record_width_ = input_fields > 0 ? input_fields : columns.size();
        first_record_ = !o.input_header;
        // On one core, or for a small input, each row is read and made as it
        // is asked for: threads would only add handing the records over.
        if (!threads.rows_ahead) return;
        records_.emplace(*reader_, record_width_, first_record_);
    }
    ahead_.emplace([this](Batch& batch) { return fill(batch); });
}

bool CsvRows::Threads::fill(Batch& batch) {
    batch.rows.clear();
    batch.warnings.clear();
    filling_ = &batch;
    while (batch.rows.size() < rows_per_batch_ && rows_left_ > 0 && kept_) {
        const CellSpool::StoredRecord& r = kept_->record(next_kept_);
        converter_.convert_kept(*kept_, next_kept_, kept_bytes(r), record_, row_);
        ++next_kept_;
        batch.rows.add(row_);
        --rows_left_;
    }
    while (batch.rows.size() < rows_per_batch_ && rows_left_ > 0) {
        convert_read(records_->next(), row_);
        batch.rows.add(row_);
        --rows_left_;
    }
    return rows_left_ > 0;
}

bool CsvRows::Threads::next(std::vector<standin::Value>& row) {
    if (!ahead_) {
        if (rows_left_ == 0) {
            if (!ended_) {
                ended_ = true;
                check_source();
            }
            return false;
        }
        if (kept_) {
            const CellSpool::StoredRecord& r = kept_->record(next_kept_);
            converter_.convert_kept(*kept_, next_kept_, kept_bytes(r), record_, row);
            ++next_kept_;
        } else {
            convert_read(next_record(*reader_, first_record_ ? 0 : record_width_), row);
            first_record_ = false;
        }
        --rows_left_;
        return true;
    }
    for (;;) {
        if (batch_) {
            // A row's warnings are said before it goes, as it is converted.
            auto& warnings = batch_->warnings;
            while (warned_ < warnings.size() && warnings[warned_].first <= at_)
                warn_(warnings[warned_++].second);
            if (at_ < batch_->rows.size()) {
                batch_->rows.unpack(at_++, row);
                return true;
            }
        }
        if (ended_) return false;
        batch_ = ahead_->next();
        at_ = 0;
        warned_ = 0;
        if (!batch_) {
            // Whatever the threads still read is theirs until they stop.
            ahead_.reset();
            records_.reset();
            ended_ = true;
            check_source();
            return false;
        }
    }
}

void CsvRows::Threads::convert_read(const Record* r, std::vector<standin::Value>& row) {
    if (!r) throw InputError("the file changed while it was read: it has fewer rows");
    converter_.convert(fields_.empty() ? *r : kept_fields(*r, fields_, input_fields_, narrowed_),
                       row);
}

void CsvRows::Threads::check_source() {
    if (kept_ && !window_)
        source_.check_same_file();
    else
        source_.check_unchanged();
}

CsvRows::CsvRows(ByteSource& source, const std::vector<ColumnPlan>& columns, std::size_t rows,
                 const Options& options, const ThreadPlan& threads, const TextEncoder& encoder,
                 WarningSink warn, std::size_t input_fields, const CellSpool* kept)
    : threads_(std::make_unique<Threads>(source, columns, rows, options, threads, encoder,
                                         std::move(warn), input_fields, kept)) {}

CsvRows::~CsvRows() = default;

bool CsvRows::next(std::vector<standin::Value>& row) { return threads_->next(row); }

}  // namespace wk3export
