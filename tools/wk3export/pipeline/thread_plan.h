// How many threads each pass takes, decided once from the cores the process
// may use (cores.h) and handed to both passes. A thread of its own pays only
// where another core can take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wk3export {

struct ThreadPlan {
    // Pass one: threads surveying blocks of the data records while the
    // calling thread reads and joins them (plan/block_survey.h); 0 for none.
    std::size_t block_threads = 0;
    // Pass one where there are no blocks: the records split on a thread of
    // their own, and their numbers read on a third.
    bool records_ahead = false;
    bool numbers_ahead = false;
    // Pass two from the cells pass one kept: the rows converted ahead on a
    // thread of their own.
    bool rows_ahead = false;
};

// An input smaller than this is read and converted on the calling thread
// alone: a thread's start, stack and memory cost more than the rows it would
// make ahead.
constexpr std::uint64_t small_input_bytes = 64u << 10;

// The plan for `cores` cores (at least 1) and an input of `input_bytes`,
// where that is known.
ThreadPlan thread_plan(std::size_t cores, std::optional<std::uint64_t> input_bytes = std::nullopt);

}  // namespace wk3export
