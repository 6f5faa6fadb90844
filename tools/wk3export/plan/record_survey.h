// The data rows of a CSV file, record by record, as pass one takes them:
// each checked against the first record's width and the worksheet's rows,
// surveyed per column kept (ColumnSurvey) and kept in the CellSpool.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/text_encoding.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/inference/column_survey.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/pipeline/cell_spool.h"
#include "tools/wk3export/plan/column_selection.h"

namespace wk3export {

// The first fault of each kind is kept, for the faults of the file as a whole
// come before those of its values.
struct RecordSurvey {
    RecordSurvey(std::size_t width, const Options& o, const std::vector<std::string>& csv_names,
                 const TextEncoder& encoder, const ColumnSelection& selection)
        : width(width),
          selection(selection),
          o(o),
          csv_names(csv_names),
          encoder(encoder),
          ascii_kept(encoder.keeps_ascii()),
          point(o.decimal == DecimalSeparator::point),
          field_numbers(width) {}
    // `numbers`: the first `numbers_read` fields as read_field_number reads them.
    void add(const Record& r, const FieldNumber* numbers = nullptr, std::size_t numbers_read = 0);
    // Empty again, its columns as `start`, keeping the memory it holds (its
    // spool's too).
    void restart(const std::vector<ColumnSurvey>& start);

    const std::size_t width;
    const ColumnSelection& selection;
    const Options& o;
    const std::vector<std::string>& csv_names;
    const TextEncoder& encoder;
    const bool ascii_kept;
    const bool point;
    std::unique_ptr<CellSpool> spool;   // while it holds
    std::vector<ColumnSurvey> columns;  // none when the names are refused already
    std::size_t rows = 0;
    std::size_t dropped = 0;
    std::size_t short_rows = 0;
    int first_short_line = 0;
    std::optional<InputError> width_fault;
    std::optional<InputError> rows_fault;
    // False where the rows are a part's, counted against the worksheet's
    // once the parts are joined.
    bool sheet_rows_checked = true;
    std::string scratch;
    std::vector<FieldNumber> field_numbers;  // a record's fields, as numbers
};

// "the header", or "the first line" without one.
const char* first_line_word(const Options& o);

}  // namespace wk3export
