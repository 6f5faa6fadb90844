// One data set as the host holds it: the output name, the host's settings,
// the column descriptors and the rows, ready to be driven through the engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/data_model.h"

namespace wk3export {

struct DataSet {
    std::string name;                                           // physical name, as typed
    std::vector<std::pair<std::string, std::string>> filerefs;  // name, path
    std::vector<std::pair<std::string, std::string>> options;   // host options
    bool names_row = false;  // the first row holds the column names
    std::int32_t rows_expected = -1;
    std::uint32_t row_cap = 0;
    bool dbcs = false;
    std::vector<standin::Column> columns;
    std::vector<std::vector<standin::Value>> rows;  // one value per selected column
};

}  // namespace wk3export
