// Pass two of a CSV file: the rows of a surveyed source, read again from its
// start and converted ahead on threads of their own, which the caller does
// not see. A fault reaches the caller in its place, after the rows before it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/encoding/text_encoding.h"
#include "host/data_model.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/convert/row_conversion.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/pipeline/cell_spool.h"
#include "tools/wk3export/pipeline/thread_plan.h"

namespace wk3export {

class CsvRows {
public:
    // The first `rows` rows, in the columns the first pass planned: every
    // field of the records in order, or, with `input_fields` (the records'
    // width), the field each column's plan names. With what the first pass
    // kept of them (`kept`, which outlives this; every field in order), the
    // records are neither split nor their numbers read again. `threads` says
    // whether the rows from those cells are converted ahead.
    CsvRows(ByteSource& source, const std::vector<ColumnPlan>& columns, std::size_t rows,
            const Options& options, const ThreadPlan& threads, const TextEncoder& encoder,
            WarningSink warn, std::size_t input_fields = 0, const CellSpool* kept = nullptr);
    ~CsvRows();
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // The next row's values into `row`; false after the last row. Throws
    // InputError or ReadError when the file no longer is what the first pass
    // read, also after the last row.
    bool next(std::vector<standin::Value>& row);

private:
    struct Threads;
    std::unique_ptr<Threads> threads_;
};

}  // namespace wk3export
