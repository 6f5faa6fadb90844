#include "tools/wk3export/output/split_run.h"

#include <algorithm>
#include <filesystem>

#include "tools/wk3export/output/engine_run.h"
#include "tools/wk3export/output/part_names.h"
#include "tools/wk3export/output/staged_files.h"

namespace wk3export {

SplitOutcome run_split(const DataSet& model, std::size_t rows, std::size_t per_part,
                       const standin::NextRow& next_row, const std::string& output,
                       standin::Host& host, const standin::Methods& methods) {
    const std::size_t parts = std::max<std::size_t>(1, (rows + per_part - 1) / per_part);
    std::vector<WrittenPart> written;
    for (std::size_t k = 1; k <= parts; ++k)
        written.push_back(
            {std::filesystem::absolute(part_name(output, static_cast<int>(k))).string(),
             std::min(per_part, rows - (k - 1) * per_part)});

    StagedFiles staged;
    DataSet part;
    part.filerefs = model.filerefs;
    part.options = model.options;
    part.names_row = model.names_row;
    part.row_cap = model.row_cap;
    part.dbcs = model.dbcs;
    part.columns = model.columns;
    for (std::size_t k = 0; k < parts; ++k) {
        part.name = staged.stage(written[k].path);
        if (model.rows_expected >= 0)
            part.rows_expected = static_cast<std::int32_t>(written[k].rows);
        std::size_t left = written[k].rows;
        Outcome outcome = run(
            part,
            [&](std::vector<standin::Value>& row) { return left > 0 && (--left, next_row(row)); },
            host, methods);
        if (outcome.status != 0) return SplitOutcome{outcome.status, static_cast<int>(k + 1), {}};
    }
    staged.commit();
    return SplitOutcome{0, 0, written};
}

}  // namespace wk3export
