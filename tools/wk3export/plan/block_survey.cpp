#include "tools/wk3export/plan/block_survey.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_set/worksheet_limits.h"
#include "tools/wk3export/pipeline/ordered_work.h"
#include "tools/wk3export/pipeline/records_ahead.h"
#include "tools/wk3export/plan/csv_survey.h"

namespace wk3export {
namespace {

using Columns = std::vector<ColumnSurvey>;

struct Block {
    std::string bytes;
    std::uint64_t at = 0;                  // of its first byte in the input
    bool last = false;                     // ends where the input ends
    bool cut_short = false;                // where no line break came: not read here
    std::shared_ptr<const Columns> start;  // the columns it was surveyed from
    bool keep_cells = false;
    // The survey's result, read with lines counted from 1.
    std::optional<RecordSurvey> part;
    bool whole = false;  // read without fault, its last record ending where it ends
    int lines = 0;
};

// Whether the block's records end where it does, its last record ending at
// `end`. A blank record is handed out only before another, so blank lines at
// the block's end are not read as records: in more than one column they are
// skipped wherever they stand, in one they are values whose block must end
// with a record after them.
bool ends_whole(const Block& block, std::uint64_t end, std::size_t width) {
    const std::uint64_t size = block.bytes.size();
    if (end == block.at + size) return true;
    if (width == 1) return false;
    const std::string_view after = std::string_view(block.bytes).substr(end - block.at);
    return after.find_first_not_of("\r\n") == std::string_view::npos;
}

void survey_block(Block& block, const RecordSurvey& survey) {
    block.whole = false;
    try {
        // What the slot's last block used is used again: its memory is the
        // process's already.
        if (!block.part) {
            block.part.emplace(survey.width, survey.o, survey.csv_names, survey.encoder,
                               survey.selection);
            block.part->sheet_rows_checked = false;
        }
        RecordSurvey& part = *block.part;
        if (!block.keep_cells)
            part.spool.reset();
        else if (!part.spool)
            part.spool = std::make_unique<CellSpool>(survey.width);
        part.restart(*block.start);
        CsvReader reader(block.bytes, survey.o.delimiter, input_fields_read(survey.o));
        reader.continue_at(block.at, 1);
        std::uint64_t end = block.at;
        while (const Record* r = next_record(reader, survey.width)) {
            part.add(*r);
            if (!r->raw.empty()) end = r->at + r->raw.size();
        }
        block.whole = !block.cut_short && (block.last || ends_whole(block, end, survey.width));
        block.lines = reader.line() - 1;
    } catch (...) {
        // Read again on the one-thread path, which makes the fault's message.
    }
}

// Whether the part joins as it was surveyed: its columns started as the
// survey stands, and it ran into nothing that a place in the whole decides.
bool joins(const RecordSurvey& survey, const Block& block) {
    const RecordSurvey& part = *block.part;
    if (survey.width_fault || survey.rows_fault || part.width_fault) return false;
    if (!survey.o.split && survey.rows + part.rows > sheet_rows(survey.o.names_row)) return false;
    for (std::size_t j = 0; j < survey.columns.size(); ++j)
        if (!survey.columns[j].takes_values_as((*block.start)[j])) return false;
    return true;
}

void join(RecordSurvey& survey, const Block& block, int lines_before) {
    const RecordSurvey& part = *block.part;
    survey.rows += part.rows;
    if (survey.short_rows == 0 && part.short_rows > 0)
        survey.first_short_line = part.first_short_line + lines_before;
    survey.short_rows += part.short_rows;
    for (std::size_t j = 0; j < survey.columns.size(); ++j)
        survey.columns[j].add_run((*block.start)[j], part.columns[j], lines_before);
    if (survey.spool && part.spool) survey.spool->append(*part.spool, lines_before);
}

// The block's records surveyed here, at their places.
void survey_again(RecordSurvey& survey, const Block& block, int line) {
    CsvReader reader(block.bytes, survey.o.delimiter, input_fields_read(survey.o));
    reader.continue_at(block.at, line);
    while (const Record* r = next_record(reader, survey.width)) survey.add(*r);
}

// Cuts the input into blocks: each ends at the first line break from
// `block_bytes` on, or at the input's end.
class BlockCutter {
public:
    BlockCutter(ByteSource& source, std::string_view held, std::uint64_t at, const BlockPlan& plan)
        : source_(source),
          carry_(held),
          at_(at),
          block_bytes_(std::max<std::size_t>(plan.block_bytes, 1)),
          reach_(plan.reach) {}

    bool more() const { return !ended_ || !carry_.empty(); }

    // Fills `block` with the next; where more(). What was read stays here
    // when a read throws.
    void cut(Block& block) {
        std::size_t end = std::string::npos;
        std::size_t searched = 0;
        for (;;) {
            if (carry_.size() >= block_bytes_) {
                end = carry_.find('\n', std::max(searched, block_bytes_ - 1));
                if (end != std::string::npos) break;
                searched = carry_.size();
                if (searched >= block_bytes_ + reach_) {
                    end = searched - 1;
                    break;
                }
            }
            if (ended_) break;
            const std::size_t held = carry_.size();
            const std::size_t ask = next_read_;
            carry_.resize(held + ask);
            std::size_t got = 0;
            try {
                got = source_.read(carry_.data() + held, ask);
            } catch (...) {
                carry_.resize(held);
                throw;
            }
            carry_.resize(held + got);
            if (got == ask) next_read_ = std::min(2 * ask, read_size);
            if (got == 0) ended_ = true;
        }
        const std::size_t size = end == std::string::npos ? carry_.size() : end + 1;
        block.cut_short = end != std::string::npos && carry_[end] != '\n';
        // The bytes read become the block's; only what follows it is copied.
        block.bytes.swap(carry_);
        carry_.assign(block.bytes, size);
        block.bytes.resize(size);
        block.at = at_;
        block.last = ended_ && carry_.empty();
        at_ += size;
    }

    // What is read and not yet cut, and where it stands in the input.
    const std::string& carry() const { return carry_; }
    std::uint64_t at() const { return at_; }

private:
    static constexpr std::size_t read_size = 64u << 10;
    // The string zero-fills what a read is given room for: reads start small
    // and grow while they come back full, so that a small file touches little.
    std::size_t next_read_ = 4u << 10;
    ByteSource& source_;
    std::string carry_;
    std::uint64_t at_;
    std::size_t block_bytes_;
    std::size_t reach_;
    bool ended_ = false;
};

// A source whose next read throws what an earlier one did.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(std::exception_ptr error) : error_(std::move(error)) {}
    std::size_t read(char*, std::size_t) override { std::rethrow_exception(error_); }
    void rewind() override {}

private:
    std::exception_ptr error_;
};

}  // namespace

std::optional<BlockPlan> block_plan(const ThreadPlan& threads) {
    if (threads.block_threads == 0) return std::nullopt;
    return BlockPlan{threads.block_threads};
}

void survey_blocks(CsvReader& reader, ByteSource& source, RecordSurvey& survey,
                   const BlockPlan& plan, const std::function<void(CsvReader&)>& rest) {
    BlockCutter cutter(source, reader.unread(), reader.offset(), plan);
    int line = reader.line();  // of the next record
    auto start = std::make_shared<const Columns>(survey.columns);
    // A fault of reading is the source's at its place: thrown once the blocks
    // before it are surveyed, or by the one-thread path reading there.
    std::exception_ptr read_error;
    // Joins the next block, or hands the input from its start to `rest`
    // (false); `later` holds the bytes cut after it.
    auto settle = [&](Block& block, const std::string& later) {
        if (!block.whole) {
            FailingSource failed(read_error);
            ResumedSource resumed(block.bytes + later + cutter.carry(),
                                  read_error ? static_cast<ByteSource&>(failed) : source);
            CsvReader again(resumed, survey.o.delimiter, input_fields_read(survey.o));
            again.continue_at(block.at, line);
            if (plan.tally) plan.tally->handed_on = true;
            rest(again);
            return false;
        }
        const bool joined = joins(survey, block);
        if (joined)
            join(survey, block, line - 1);
        else
            survey_again(survey, block, line);
        if (plan.tally) ++(joined ? plan.tally->joined : plan.tally->surveyed_again);
        line += block.lines;
        // The survey moved on from what blocks start from: the next start from
        // where it stands now.
        for (std::size_t j = 0; j < survey.columns.size(); ++j)
            if (!survey.columns[j].takes_values_as((*start)[j])) {
                start = std::make_shared<const Columns>(survey.columns);
                break;
            }
        return true;
    };
    auto cut = [&](Block& block) {
        try {
            cutter.cut(block);
        } catch (const ReadError&) {
            read_error = std::current_exception();
            return false;
        }
        block.start = start;
        block.keep_cells = survey.spool && survey.spool->holding();
        return true;
    };
    // After a fault of reading, what was read goes to `rest` too, whose
    // reading there throws it.
    auto resume_at_cut = [&] {
        Block none;
        none.at = cutter.at();
        settle(none, {});
    };
    // The first block here: the columns mostly take their course in its
    // first records, and the blocks after it start from there.
    {
        Block first;
        if (!cut(first)) return resume_at_cut();
        survey_block(first, survey);
        if (!settle(first, {}) || first.last) return;
    }
    OrderedWork<Block> work(plan.threads, plan.threads * blocks_per_thread,
                            [&survey](Block& block) { survey_block(block, survey); });
    auto give = [&] {
        while (!read_error && work.room() && cutter.more()) {
            if (!cut(work.next_job())) break;
            work.give();
        }
    };
    give();
    while (work.pending() > 0) {
        Block& block = work.take();
        if (!block.whole) {
            work.stop();
            std::string later;
            for (std::size_t k = 1; k < work.pending(); ++k) later += work.pending_job(k).bytes;
            settle(block, later);
            return;
        }
        settle(block, {});
        work.release();
        give();
    }
    if (read_error) resume_at_cut();
}

}  // namespace wk3export
