// The columns of a data set the engine writes as dates, times or datetimes:
// numeric, selected, with a format name the engine classifies so
// (values_of_format_name, core/formats/format_table.h).
#pragma once

#include <string>

#include "core/data_set/data_set.h"

namespace wk3export {

bool calendar_format_name(const std::string& format);

int calendar_columns(const DataSet& data_set);

}  // namespace wk3export
