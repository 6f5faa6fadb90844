// A CSV file to the engine in two passes over the file, keeping no cells:
//
//   decoded_source                 the input's bytes as UTF-8 (input_decoding.h)
//   CsvReader (csv_reader.h)       the records one at a time, as views into a block
//   survey_csv, pass one           per column a ColumnSurvey (column_survey.h): the type
//                                  ColumnInference allows, the widest label, the first value
//                                  each outcome would refuse; the row count. Every refusal of
//                                  the input is made here, before the engine runs.
//   CsvPlan                        the data set's settings and columns, and per column its
//                                  ColumnPlan: what its values become, and the summary line
//                                  that says so (column_summary.h)
//   CsvRows, pass two              record by record, RowConverter (row_conversion.h) writes
//                                  the values (value_syntax.h, TextEncoder) into one reused row
//                                  that engine_run.h hands to the engine
//
// Each pass reads ahead (read_ahead.h): a thread splits the records into
// batches (records_ahead.h, record_batch.h) for the thread that surveys them;
// in pass two a second thread converts them into packed rows (packed_rows.h)
// for the calling thread, which alone drives the engine, as the host does.
// A fault reaches the caller in its place, after the rows before it.
//
// A new value form belongs in value_syntax.h and ColumnInference; the rest
// follows from the plan.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "host/data_model.h"
#include "tools/wk3export/byte_source.h"
#include "tools/wk3export/column_summary.h"
#include "tools/wk3export/csv_reader.h"
#include "tools/wk3export/data_set.h"
#include "tools/wk3export/options.h"
#include "tools/wk3export/packed_rows.h"
#include "tools/wk3export/read_ahead.h"
#include "tools/wk3export/records_ahead.h"
#include "tools/wk3export/row_conversion.h"
#include "tools/wk3export/text_encoding.h"
#include "tools/wk3export/worksheet_limits.h"

namespace wk3export {

struct CsvPlan {
    DataSet data_set;  // settings and columns; the rows come from CsvRows
    std::vector<ColumnPlan> columns;
    std::size_t rows = 0;                   // the rows written (all, or the first --max-rows)
    std::size_t dropped = 0;                // the rows after them, which --max-rows leaves out
    bool dropped_counted = true;            // false: standard input, read only to the first of them
    int calendar_columns = 0;               // dates, times and datetimes
    std::vector<std::string> warnings;      // of the file as a whole
    std::vector<ColumnDecision> decisions;  // per column what it became, for the summary
};

// The data rows one worksheet holds.
constexpr std::size_t sheet_rows(bool names_row) { return names_row ? max_rows - 1 : max_rows; }

// Pass one, from the source's current place to its end. The first record
// holds the column names. Throws InputError for what the worksheet cannot
// take, UsageError for --type and --format naming no column or not fitting it.
CsvPlan survey_csv(ByteSource& source, const Options& options, const TextEncoder& encoder);

// Pass two: the rows of a surveyed source, read again from its start.
// The rows are read and converted ahead, on threads of their own.
class CsvRows {
public:
    CsvRows(ByteSource& source, const CsvPlan& plan, const Options& options,
            const TextEncoder& encoder, WarningSink warn);

    // The next row's values into `row`; false after the last row. Throws
    // InputError or ReadError when the file no longer is what the first pass
    // read, also after the last row.
    bool next(std::vector<standin::Value>& row);

private:
    struct Batch {
        PackedRows rows;
        std::vector<std::pair<std::size_t, InputError>> warnings;  // said before row .first
    };
    bool fill(Batch& batch);  // on the converting thread

    ByteSource& source_;  // checked on the calling thread once the others have stopped
    CsvReader reader_;    // the reading thread's, once records_ runs

    // The converting thread's.
    RowConverter converter_;
    std::size_t rows_left_;
    std::size_t rows_per_batch_;
    Batch* filling_ = nullptr;
    std::vector<standin::Value> row_;  // converted here, then packed

    // The calling thread's.
    WarningSink warn_;
    Batch* batch_ = nullptr;
    std::size_t at_ = 0;      // the next row of batch_
    std::size_t warned_ = 0;  // the warnings of batch_ said
    bool ended_ = false;

    // Members are destroyed last first: the converting thread (ahead_) stops
    // before the reading thread (records_) whose records it takes.
    std::optional<RecordsAhead> records_;
    std::optional<ReadAhead<Batch>> ahead_;
};

}  // namespace wk3export
