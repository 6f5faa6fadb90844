#include "tools/wk3export/pipeline/cell_spool.h"

#include <algorithm>
#include <cstring>

namespace wk3export {

CellSpool::CellSpool(std::size_t columns, std::size_t bound)
    : bound_(bound), numbers_in_(columns, 0) {}

// Swapping with empty containers gives the memory back, which clearing them would not.
void CellSpool::drop() {
    holding_ = false;
    std::vector<std::unique_ptr<std::uint64_t[]>>().swap(blocks_);
    std::vector<StoredRecord>().swap(records_);
    std::string().swap(held_);
    block_ = nullptr;
    cells_ = 0;
    bytes_ = 0;
}

void CellSpool::clear() {
    if (blocks_.size() > 1) blocks_.resize(1);
    block_ = nullptr;
    holding_ = true;
    texts_with_bytes_ = false;
    bytes_ = 0;
    cells_ = 0;
    records_.clear();
    std::fill(numbers_in_.begin(), numbers_in_.end(), 0);
    held_.clear();
}

void CellSpool::begin(const Record& record) {
    if (!holding_) return;
    // A record's own bytes and a text's place must fit their fields.
    if (record.raw.size() > part_mask) return drop();
    // Counted at twice its size: the vector grows by doubling.
    bytes_ += 2 * sizeof(StoredRecord);
    if (bytes_ > bound_) return drop();
    records_.push_back(StoredRecord{record.at, static_cast<std::uint32_t>(record.raw.size()),
                                    record.start.line, cells_, 0});
}

// Called when cells_ is a multiple of 65536, so cells_ / block_cells is the index of the block
// needed. A reused block is charged like a new one, as clear() set bytes_ to 0.
bool CellSpool::new_block() {
    bytes_ += block_cells * sizeof(std::uint64_t);
    if (bytes_ > bound_) {
        drop();
        return false;
    }
    // Not cleared: every cell is written before it is read. One clear() kept
    // is used again.
    if (cells_ / block_cells < blocks_.size()) {
        block_ = blocks_[cells_ / block_cells].get();
        return true;
    }
    blocks_.emplace_back(new std::uint64_t[block_cells]);
    block_ = blocks_.back().get();
    return true;
}

bool CellSpool::text_cell(const FieldView& f, const Record& record, std::uint64_t& cell) {
    const std::uint64_t quoted = f.quoted ? quoted_flag : 0;
    if (f.quoted || !f.text.empty()) texts_with_bytes_ = true;
    if (f.text.data() == record.raw.data() + f.raw_offset) {
        cell = text_tag | quoted | std::uint64_t{f.text.size()} << size_shift | f.raw_offset;
        return true;
    }
    // Doubled quotes undone: the text is not the record's bytes.
    const std::size_t at = held_.size();
    if (at + 4 + f.text.size() > part_mask) return false;
    bytes_ += 2 * (4 + f.text.size());
    if (bytes_ > bound_) return false;
    const auto raw_offset = static_cast<std::uint32_t>(f.raw_offset);
    held_.append(reinterpret_cast<const char*>(&raw_offset), 4);
    held_.append(f.text);
    cell = text_tag | held_flag | quoted | std::uint64_t{f.text.size()} << size_shift | at;
    return true;
}

void CellSpool::add_text(const Record& record, std::size_t k) {
    if (!holding_) return;
    std::uint64_t cell;
    if (!text_cell(record.fields[k], record, cell)) return drop();
    put(cell);
}

void CellSpool::text_at(Run run, const Record& record, std::size_t k) {
    if (!text_cell(record.fields[k], record, run.cells[k])) run_dropped_ = true;
}

void CellSpool::end_run(std::size_t count) {
    cells_ += count;
    if (run_dropped_) {
        run_dropped_ = false;
        drop();
    }
}

void CellSpool::append(const CellSpool& later, int lines_before) {
    if (!holding_) return;
    if (!later.holding_) return drop();
    const std::size_t first_cell = cells_;
    const std::size_t held_before = held_.size();
    if (held_before + later.held_.size() > part_mask) return drop();
    bytes_ += later.records_.size() * 2 * sizeof(StoredRecord) + 2 * later.held_.size();
    if (bytes_ > bound_) return drop();
    for (StoredRecord r : later.records_) {
        r.line += lines_before;
        r.first_cell += first_cell;
        records_.push_back(r);
    }
    held_ += later.held_;
    texts_with_bytes_ = texts_with_bytes_ || later.texts_with_bytes_;
    for (std::size_t k = 0; k < numbers_in_.size(); ++k) numbers_in_[k] += later.numbers_in_[k];
    // Copied a stretch at a time, each within a block of both spools.
    const bool rebase = held_before > 0 && !later.held_.empty();
    for (std::size_t c = 0; c < later.cells_;) {
        if (cells_ % block_cells == 0 && !new_block()) return;
        const std::size_t n = std::min(
            {block_cells - cells_ % block_cells, block_cells - c % block_cells, later.cells_ - c});
        std::uint64_t* const to = block_ + cells_ % block_cells;
        std::memcpy(to, later.blocks_[c / block_cells].get() + c % block_cells,
                    n * sizeof(std::uint64_t));
        // A held text's place moves by what was held before it.
        if (rebase)
            for (std::size_t i = 0; i < n; ++i)
                if ((to[i] & (text_tag | held_flag)) == (text_tag | held_flag))
                    to[i] += held_before;
        cells_ += n;
        c += n;
    }
}

// The offset is copied out because it can stand at an unaligned place. The pointer returned is
// good until held_ next changes.
const char* CellSpool::held_text(std::size_t at, std::size_t& raw_offset) const {
    std::uint32_t offset;
    std::memcpy(&offset, held_.data() + at, 4);
    raw_offset = offset;
    return held_.data() + at + 4;
}

}  // namespace wk3export
