// Pass one over a CSV file, record by record: the names, and per column a
// ColumnSurvey (inference/column_survey.h). Every refusal of the file as a
// whole is made here: names the worksheet cannot hold, rows of another width,
// more rows than a worksheet holds.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/text_encoding.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/inference/column_survey.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/pipeline/cell_spool.h"
#include "tools/wk3export/pipeline/thread_plan.h"
#include "tools/wk3export/plan/block_survey.h"
#include "tools/wk3export/plan/column_selection.h"

namespace wk3export {

// A column the worksheet gets: where the input has it, its names, what the
// command line says of it, and its survey.
struct KeptColumn {
    std::size_t field = 0;   // its index among the input's columns
    std::string name;        // as the worksheet holds it
    std::string sheet_name;  // the same in UTF-8, after --rename and --fix-names
    std::string col;         // what names it in advice (InputColumns::col)
    // Its --type, --format and --date-format COL= in the options, or null.
    const std::string* type = nullptr;
    const std::string* format = nullptr;
    const std::string* date_format = nullptr;
    ColumnSurvey survey;
};

struct CsvSurvey {
    std::vector<std::string> csv_names;  // of every input column, as the CSV has them, or the
                                         // column letters
    ColumnSelection selection;           // the columns kept, in the worksheet's order
    std::vector<KeptColumn> columns;     // the same, one each
    std::size_t rows = 0;                // kept (all, or the first --max-rows)
    std::size_t dropped = 0;             // after them, left out by --max-rows
    bool dropped_counted = true;         // false: standard input, read only to the first of them
    std::size_t short_rows = 0;          // padded under --ragged
    int first_short_line = 0;
    // The kept rows' cells, for the second pass; null under --dry-run, and
    // not holding when they passed its bound.
    std::unique_ptr<CellSpool> spool;
};

// From the source's current place to its end, on the threads `threads`
// plans. Throws InputError.
CsvSurvey survey_records(ByteSource& source, const Options& options, const TextEncoder& encoder,
                         const ThreadPlan& threads);
// The same with the data records surveyed in blocks as `blocks` plans
// (plan/block_survey.h) where the input allows, or without them.
CsvSurvey survey_records(ByteSource& source, const Options& options, const TextEncoder& encoder,
                         const ThreadPlan& threads, const std::optional<BlockPlan>& blocks);

// The most fields the reader takes in a record: a worksheet's columns,
// unless --columns or --exclude choose among more.
std::size_t input_fields_read(const Options& options);

// What to do about a value the encoder refuses, said after what it is.
std::string encoding_advice(const EncodingError& e, const Options& options);

}  // namespace wk3export
