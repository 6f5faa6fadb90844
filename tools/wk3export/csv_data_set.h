// From CSV records to the data set the engine is handed: column names and
// types, formats, and every value converted to the host's form.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/wk3export/csv_reader.h"
#include "tools/wk3export/data_set.h"
#include "tools/wk3export/options.h"
#include "tools/wk3export/text_encoding.h"
#include "wk3/limits.h"

namespace wk3export {

// The worksheet's limits, as the engine writes it.
constexpr std::size_t max_columns = wk3::limits::columns;
constexpr std::size_t max_rows = wk3::limits::rows;  // a header row among them
constexpr std::size_t max_name_bytes = wk3::limits::name_bytes;
constexpr std::size_t max_label_bytes = wk3::limits::label_bytes;

struct CsvDataSet {
    DataSet data_set;
    int calendar_columns = 0;  // dates, times and datetimes
    std::vector<std::pair<Position, std::string>> warnings;
};

// records[0] holds the column names (see letter_names). Throws InputError for what the worksheet
// cannot take, UsageError for --type and --format naming no column or not
// fitting it.
CsvDataSet build_data_set(const std::vector<CsvRow>& records, const Options& options,
                          const TextEncoder& encoder);

// For an input without a header line: a names record of the worksheet's
// column letters (A, B, ... IV) for the fields of `first`, at their places.
CsvRow letter_names(const CsvRow& first);

}  // namespace wk3export
