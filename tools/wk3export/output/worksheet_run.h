// A planned data set through the engine into its worksheet (or, under
// --dry-run, only what it would hold), and what the run says of it.
#pragma once

#include <memory>

#include "core/encoding/text_encoding.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/output/run_report.h"
#include "tools/wk3export/pipeline/thread_plan.h"
#include "tools/wk3export/plan/csv_plan.h"

namespace wk3export {

// A data set ready to run: its plan and where its rows come from.
struct PlannedRun {
    CsvPlan plan;                        // of a data-set description: the set and its rows
    std::unique_ptr<ByteSource> source;  // a CSV file, read a second time for the rows
    std::unique_ptr<TextEncoder> encoder;
    ThreadPlan threads;
};

// Writes the worksheet (or the parts of --split, or standard output's) and
// says so. `sweep_stale`: the output's directory is swept for what killed
// runs left (a batch sweeps its one directory once instead). Throws
// RunFailure.
void write_worksheet(const Options& options, PlannedRun& run, RunReport& report, bool sweep_stale);

}  // namespace wk3export
