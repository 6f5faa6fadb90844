// Pass one's data records on several threads at once. The input is cut into
// blocks at line breaks; each block is split and surveyed on a thread of its
// own, starting from the survey as it stood when the block was cut, and the
// blocks are joined in order on the calling thread. So each field is split,
// read as a number and surveyed on one core, and no field crosses to another.
// The first block is surveyed on the calling thread before any other is cut:
// the columns mostly take their course in its first records.
//
// A block is joined as it was surveyed only where it is what the file holds
// there: it begins at a record's start (the block before it ended at its
// end, the first begins where the reader stood) and its columns began as the
// survey stands when it is joined (ColumnSurvey::takes_values_as), and it met
// no fault of the rows' width nor the worksheet's last row; otherwise it is
// surveyed again on the calling thread, at its places. A block that does not
// end at a record's end (a quoted line break across its end, a fault of the
// reader, blank lines at its end in a file of one column, no line break
// within `reach`) hands the input from its start to the one-thread path,
// which reads and refuses it as it always does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/pipeline/thread_plan.h"
#include "tools/wk3export/plan/record_survey.h"

namespace wk3export {

// What became of the blocks.
struct BlockTally {
    std::size_t joined = 0;          // as surveyed on their threads
    std::size_t surveyed_again = 0;  // on the calling thread
    bool handed_on = false;          // the input from some block on to the one-thread path
};

struct BlockPlan {
    std::size_t threads = 1;  // surveying; the calling thread reads and joins
    // A block ends at the first line break from this many bytes on.
    std::size_t block_bytes = 128u << 10;
    BlockTally* tally = nullptr;  // counted into, where given
    // A block that finds no line break this far beyond block_bytes is handed
    // on, so that a file of CR records is not held whole.
    std::size_t reach = max_record_bytes;
};

// Blocks as `threads` plans them, or none.
std::optional<BlockPlan> block_plan(const ThreadPlan& threads);

// The blocks that may be surveyed and not yet joined, per surveying thread:
// enough to keep the threads at work while one block is joined.
constexpr std::size_t blocks_per_thread = 2;

// Surveys the records from where `reader` stands to the end of `source`
// into `survey`, whose columns are in place. `reader` reads `source`, and
// has handed out every record it read (no blank record waits). Where the
// blocks cannot go on, `rest` gets a reader standing at the first record
// not yet surveyed and surveys from there.
void survey_blocks(CsvReader& reader, ByteSource& source, RecordSurvey& survey,
                   const BlockPlan& plan, const std::function<void(CsvReader&)>& rest);

}  // namespace wk3export
