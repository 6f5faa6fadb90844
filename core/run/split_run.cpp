#include "core/run/split_run.h"

#include <algorithm>
#include <filesystem>

#include "core/run/engine_run.h"
#include "core/run/part_names.h"
#include "host/directory_lock.h"
#include "host/output_file.h"

namespace wk3export {

namespace fs = std::filesystem;

namespace {

// Holds the host's finished files for the length of a split run; whatever
// is not committed is dropped.
struct HeldFiles {
    explicit HeldFiles(standin::Host& h) : host(h) { host.hold_finished_files(true); }
    ~HeldFiles() {
        host.discard_held();
        host.hold_finished_files(false);
    }
    standin::Host& host;
};

// The parts an earlier run left after the last of this one.
std::vector<std::string> stale_parts(const std::string& output, std::size_t parts) {
    std::vector<std::string> stale;
    for (std::size_t k = parts + 1;; ++k) {
        const fs::path p = fs::absolute(part_name(output, static_cast<int>(k)));
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (!fs::exists(st) || fs::is_directory(st)) return stale;
        stale.push_back(p.string());
    }
}

}  // namespace

SplitOutcome run_split(const DataSet& model, std::size_t rows, std::size_t per_part,
                       const standin::NextRow& next_row, const std::string& output,
                       standin::Host& host, const standin::Methods& methods) {
    const std::size_t parts = std::max<std::size_t>(1, (rows + per_part - 1) / per_part);
    std::vector<WrittenPart> written;
    for (std::size_t k = 1; k <= parts; ++k)
        written.push_back({fs::absolute(part_name(output, static_cast<int>(k))).string(),
                           std::min(per_part, rows - (k - 1) * per_part)});
    for (const WrittenPart& w : written)
        if (std::string why = standin::OutputFile::obstacle(w.path); !why.empty())
            return SplitOutcome{0, 0, w.path + ": " + why + "; no part is written", {}, {}};

    HeldFiles held(host);
    DataSet part;
    part.filerefs = model.filerefs;
    part.options = model.options;
    part.names_row = model.names_row;
    part.row_cap = model.row_cap;
    part.dbcs = model.dbcs;
    part.columns = model.columns;
    for (std::size_t k = 0; k < parts; ++k) {
        part.name = written[k].path;
        if (model.rows_expected >= 0)
            part.rows_expected = static_cast<std::int32_t>(written[k].rows);
        std::size_t left = written[k].rows;
        Outcome outcome = run(
            part,
            [&](std::vector<standin::Value>& row) { return left > 0 && (--left, next_row(row)); },
            host, methods);
        if (outcome.status != 0)
            return SplitOutcome{outcome.status, static_cast<int>(k + 1), {}, {}, {}};
    }
    standin::DirectoryLock lock(fs::path(written[0].path).parent_path());
    std::vector<std::string> stale = stale_parts(output, parts);
    std::string error;
    bool in_place = false;
    if (!host.commit_held(std::vector<fs::path>(stale.begin(), stale.end()), error, in_place))
        return SplitOutcome{0, 0, in_place ? error : error + "; no part is written", {}, {}};
    return SplitOutcome{0, 0, {}, written, stale};
}

}  // namespace wk3export
