// A CSV file to the engine in two passes over the file, keeping at most a
// worksheet's cells, 8 bytes each:
//
//   decoded_source                 the input's bytes as UTF-8 (input/input_decoding.h)
//   CsvReader (input/csv_reader.h) the records one at a time, as views into a block
//   survey_records, pass one       (plan/csv_survey.h) per column a ColumnSurvey: the type
//                                  ColumnInference allows, the widest label, the first value
//                                  each outcome would refuse; the row count; each record's
//                                  cells kept (pipeline/cell_spool.h): numbers as read, texts
//                                  as their places
//   survey_csv, the plan           each column decided from its survey and the command line:
//                                  the data set's columns, and per column its ColumnPlan (what
//                                  its values become) and the decision the summary says
//                                  (inference/column_summary.h). Every refusal of the input
//                                  is made by these two, before the engine runs.
//   CsvRows, pass two              (convert/csv_rows.h) record by record, RowConverter writes
//                                  the values (kept, or read again: inference/value_syntax.h,
//                                  TextEncoder) into one reused row that output/engine_run.h
//                                  hands to the engine
//
// Each pass reads ahead on threads of its own where there are cores for them
// (pipeline/): the calling thread alone drives the engine, as the host does.
//
// A new value form belongs in value_syntax.h and ColumnInference; the rest
// follows from the plan.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/data_set/data_set.h"
#include "core/data_set/worksheet_limits.h"
#include "core/encoding/text_encoding.h"
#include "host/data_model.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/convert/row_conversion.h"
#include "tools/wk3export/inference/column_summary.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/pipeline/cell_spool.h"
#include "tools/wk3export/pipeline/thread_plan.h"

namespace wk3export {

// A kept column as decided: what its values become in pass two, and what
// the summary says of it.
struct PlannedColumn {
    ColumnPlan conversion;
    ColumnDecision decision;
};

struct CsvPlan {
    DataSet data_set;  // settings and the host's columns; the rows come from CsvRows
    std::vector<PlannedColumn> columns;  // in the worksheet's order
    std::size_t input_fields = 0;        // the records' width when the columns are chosen
    std::size_t rows = 0;                // the rows written (all, or the first --max-rows)
    std::size_t dropped = 0;             // the rows after them, which --max-rows leaves out
    bool dropped_counted = true;         // false: standard input, read only to the first of them
    int calendar_columns = 0;            // dates, times and datetimes
    std::vector<std::string> warnings;   // of the file as a whole
    // What pass one kept for pass two, when it holds every row and each
    // number it kept is read as one in its column; else null.
    std::shared_ptr<const CellSpool> spool;

    // Each column's conversion, in order, for CsvRows.
    std::vector<ColumnPlan> conversions() const;
};

// Pass one and the plan made of it, from the source's current place to its
// end, on the threads `threads` plans. The first record holds the column names. Throws InputError for what
// the worksheet cannot take, UsageError for --type and --format naming no
// column or not fitting it.
CsvPlan survey_csv(ByteSource& source, const Options& options, const TextEncoder& encoder,
                   const ThreadPlan& threads);

}  // namespace wk3export
