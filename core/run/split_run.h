// A table too long for one worksheet, written as several: each part a whole
// data set through the engine (its settings, columns and names row) with as
// many rows as a worksheet holds, all parts put in place together or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_set/data_set.h"
#include "host/host.h"
#include "host/run_data_set.h"

namespace wk3export {

struct WrittenPart {
    std::string path;  // where it now stands
    std::size_t rows = 0;
};

struct SplitOutcome {
    std::int32_t status = 0;           // of the failed part, 0 when all were written
    int failed_part = 0;               // from 1
    std::string refusal;               // else why the run failed: a name in the way, the commit
    std::vector<WrittenPart> parts;    // on success
    std::vector<std::string> removed;  // parts of an earlier, longer run, on success
};

// `rows` rows from next_row in parts of at most `per_part` (at least one part,
// so an empty table still gives its names row), part k named
// part_name(output, k). The model's name and rows are not used; its
// rows-expected count, when set, becomes each part's own. Every name is
// checked before any part is written; the parts are put in place together,
// under a lock on their directory, with the parts beyond the new count that
// an earlier run left (numbered on from the last without a gap) removed. On
// failure no part is left and no earlier file at their names is touched.
SplitOutcome run_split(const DataSet& model, std::size_t rows, std::size_t per_part,
                       const standin::NextRow& next_row, const std::string& output,
                       standin::Host& host, const standin::Methods& methods);

}  // namespace wk3export
