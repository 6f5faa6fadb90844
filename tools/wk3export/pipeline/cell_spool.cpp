#include "tools/wk3export/pipeline/cell_spool.h"

#include <cstring>

namespace wk3export {
namespace {

// A cell is 8 bytes: a number as its double, which is finite; a text as a
// double's bits that no finite number has: the exponent all ones, then a
// flag for a text held in the spool, one for a quoted field, and the text's
// size and offset (in the record, or in the spool) in 25 bits each.
constexpr std::uint64_t text_tag = 0x7FF0000000000000u;
constexpr std::uint64_t held_flag = std::uint64_t{1} << 51;
constexpr std::uint64_t quoted_flag = std::uint64_t{1} << 50;
constexpr unsigned size_shift = 25;
constexpr std::uint64_t part_mask = (std::uint64_t{1} << 25) - 1;

double double_of(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

CellSpool::CellSpool(std::size_t columns, std::size_t bound)
    : bound_(bound), numbers_in_(columns, 0) {}

void CellSpool::drop() {
    holding_ = false;
    std::vector<std::unique_ptr<std::uint64_t[]>>().swap(blocks_);
    std::vector<StoredRecord>().swap(records_);
    std::string().swap(held_);
    block_ = nullptr;
    cells_ = 0;
    bytes_ = 0;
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

bool CellSpool::new_block() {
    bytes_ += block_cells * sizeof(std::uint64_t);
    if (bytes_ > bound_) {
        drop();
        return false;
    }
    // Not cleared: every cell is written before it is read.
    blocks_.emplace_back(new std::uint64_t[block_cells]);
    block_ = blocks_.back().get();
    return true;
}

void CellSpool::add_text(const Record& record, std::size_t k) {
    if (!holding_) return;
    const FieldView& f = record.fields[k];
    const std::uint64_t quoted = f.quoted ? quoted_flag : 0;
    if (f.text.data() == record.raw.data() + f.raw_offset)
        return put(text_tag | quoted | std::uint64_t{f.text.size()} << size_shift | f.raw_offset);
    // Doubled quotes undone: the text is not the record's bytes.
    const std::size_t at = held_.size();
    if (at + 4 + f.text.size() > part_mask) return drop();
    bytes_ += 2 * (4 + f.text.size());
    if (bytes_ > bound_) return drop();
    const auto raw_offset = static_cast<std::uint32_t>(f.raw_offset);
    held_.append(reinterpret_cast<const char*>(&raw_offset), 4);
    held_.append(f.text);
    put(text_tag | held_flag | quoted | std::uint64_t{f.text.size()} << size_shift | at);
}

CellSpool::Field CellSpool::field(std::size_t c) const {
    const std::uint64_t cell = blocks_[c / block_cells][c % block_cells];
    Field f{};
    if ((cell & text_tag) != text_tag) {
        f.is_number = true;
        f.number = double_of(cell);
        return f;
    }
    f.size = static_cast<std::size_t>((cell >> size_shift) & part_mask);
    f.quoted = (cell & quoted_flag) != 0;
    const auto at = static_cast<std::size_t>(cell & part_mask);
    if (!(cell & held_flag)) {
        f.raw_offset = at;
        return f;
    }
    std::uint32_t raw_offset;
    std::memcpy(&raw_offset, held_.data() + at, 4);
    f.raw_offset = raw_offset;
    f.held = held_.data() + at + 4;
    return f;
}

}  // namespace wk3export
