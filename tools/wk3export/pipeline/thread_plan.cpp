#include "tools/wk3export/pipeline/thread_plan.h"

#include <algorithm>

namespace wk3export {

ThreadPlan thread_plan(std::size_t cores, std::optional<std::uint64_t> input_bytes) {
    ThreadPlan plan;
    if (input_bytes && *input_bytes < small_input_bytes) return plan;
    // The calling thread reads and joins the blocks: beyond three surveying
    // threads it is the one the others wait for, and more only cost CPU and
    // memory (bench/README.md).
    if (cores >= 3) plan.block_threads = std::min<std::size_t>(cores - 1, 3);
    // On one core a thread of its own only adds the copy of the records or
    // rows handed to it.
    plan.records_ahead = cores >= 2;
    plan.numbers_ahead = cores >= 3;
    plan.rows_ahead = cores >= 2;
    return plan;
}

}  // namespace wk3export
