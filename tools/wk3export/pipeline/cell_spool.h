// What the first pass over a CSV file keeps of each record for the second, so
// that the second neither splits the records again nor reads their numbers
// again: per record where it stands, per field either the number it is (as
// read_field_number, value_syntax.h, reads it) or where its text stands in
// the record. The second pass still reads the input, for those texts and to
// hold it to what the first read. Kept in blocks, up to a bound of bytes;
// beyond it the spool drops what it holds and keeps nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wk3export/input/csv_reader.h"

namespace wk3export {

class CellSpool {
public:
    // Enough for a whole worksheet of numbers (8191 rows of 256, 8 bytes a
    // cell) and its records, well within what the tool may take.
    static constexpr std::size_t default_bound = 20u << 20;

    explicit CellSpool(std::size_t columns, std::size_t bound = default_bound);

    // Starts the next record; its fields follow, at most `columns`.
    void begin(const Record& record);
    // Inline, for it is most cells of most files.
    void add_number(double value, std::size_t k) {
        if (!holding_) return;
        ++numbers_in_[k];
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }
    void add_text(const Record& record, std::size_t k);

    // A record's cells written in place, after begin(): room for `count` in
    // one run of a block (null cells: none, add_number and add_text then).
    // Each cell is written once, as number_at or text_at gives it, then
    // end_run. Its places held by the caller, out of reach of what else it stores.
    struct Run {
        std::uint64_t* cells;
        std::size_t* numbers_in;
    };
    Run run(std::size_t count) {
        if (!holding_ || block_cells - cells_ % block_cells < count || cells_ % block_cells == 0)
            return {nullptr, nullptr};
        return {block_ + cells_ % block_cells, numbers_in_.data()};
    }
    // Inline, for it is most cells of most files: a store and a count.
    static void number_at(Run run, std::size_t k, double value) {
        ++run.numbers_in[k];
        std::memcpy(run.cells + k, &value, sizeof value);
    }
    void text_at(Run run, const Record& record, std::size_t k);
    void end_run(std::size_t count);
    // Takes the records of `later`, a spool of the records that follow these
    // in the same input, read with lines counted from 1 and standing
    // `lines_before` lines further on.
    void append(const CellSpool& later, int lines_before);

    // Empty again and holding, its first block kept.
    void clear();
    // False once the bound was passed: nothing is kept then.
    bool holding() const { return holding_; }
    std::size_t records() const { return records_.size(); }
    // Fields of column k kept as numbers.
    std::size_t numbers_in(std::size_t k) const { return numbers_in_[k]; }
    std::size_t bytes() const { return bytes_; }
    // False while every text kept is empty and unquoted: then no record's
    // bytes are needed again.
    bool texts_read_again() const { return texts_with_bytes_; }

    // One kept field: a number, or a text at `raw_offset` of its record's
    // bytes (or held here, when the reader undid doubled quotes in it).
    struct Field {
        bool is_number;
        double number;
        std::size_t raw_offset;
        std::size_t size;
        bool quoted;
        const char* held;  // the text when kept here, else null
    };
    struct StoredRecord {
        std::uint64_t at;
        std::uint32_t raw_size;
        int line;
        std::size_t first_cell, cells;
    };
    // Its cells are those up to the next record's first, counted here rather
    // than cell by cell as they come.
    StoredRecord record(std::size_t i) const {
        StoredRecord r = records_[i];
        r.cells = (i + 1 < records_.size() ? records_[i + 1].first_cell : cells_) - r.first_cell;
        return r;
    }
    // Cell `c` counted over all records (first_cell + k). Inline, for it is
    // every cell of the second pass.
    Field field(std::size_t c) const {
        const std::uint64_t cell = blocks_[c / block_cells][c % block_cells];
        Field f{};
        if ((cell & text_tag) != text_tag) {
            f.is_number = true;
            std::memcpy(&f.number, &cell, sizeof f.number);
            return f;
        }
        f.size = static_cast<std::size_t>((cell >> size_shift) & part_mask);
        f.quoted = (cell & quoted_flag) != 0;
        const auto at = static_cast<std::size_t>(cell & part_mask);
        if (!(cell & held_flag)) {
            f.raw_offset = at;
            return f;
        }
        f.held = held_text(at, f.raw_offset);
        return f;
    }

    // Whether cell `c` is a number, and if so `number` is it: field(c) for
    // the cell most second passes have, without the rest of a Field.
    bool number_at(std::size_t c, double& number) const {
        const std::uint64_t cell = blocks_[c / block_cells][c % block_cells];
        if ((cell & text_tag) == text_tag) return false;
        std::memcpy(&number, &cell, sizeof number);
        return true;
    }

private:
    // A cell is 8 bytes: a number as its double, which is finite; a text as a
    // double's bits that no finite number has: the exponent all ones, then a
    // flag for a text held in the spool, one for a quoted field, and the text's
    // size and offset (in the record, or in the spool) in 25 bits each.
    static constexpr std::uint64_t text_tag = 0x7FF0000000000000u;
    static constexpr std::uint64_t held_flag = std::uint64_t{1} << 51;
    static constexpr std::uint64_t quoted_flag = std::uint64_t{1} << 50;
    static constexpr unsigned size_shift = 25;
    static constexpr std::uint64_t part_mask = (std::uint64_t{1} << 25) - 1;

    // The text held at `at` of held_, and its record's raw offset.
    const char* held_text(std::size_t at, std::size_t& raw_offset) const;
    static constexpr std::size_t block_cells = 1u << 16;
    void put(std::uint64_t cell) {
        if (cells_ % block_cells == 0 && !new_block()) return;
        block_[cells_ % block_cells] = cell;
        ++cells_;
    }
    bool new_block();  // false when it passed the bound
    // The cell of an unquoted text, or of one held, appended to held_; false
    // where the spool must drop what it holds.
    bool text_cell(const FieldView& f, const Record& record, std::uint64_t& cell);
    void drop();

    std::size_t bound_;
    bool holding_ = true;
    bool texts_with_bytes_ = false;
    std::size_t bytes_ = 0;
    std::size_t cells_ = 0;
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
    std::uint64_t* block_ = nullptr;  // the last
    std::vector<StoredRecord> records_;
    std::vector<std::size_t> numbers_in_;
    std::string held_;          // texts that are not the record's bytes, each after its raw offset
    bool run_dropped_ = false;  // a text of the run passed a bound: end_run drops
};

}  // namespace wk3export
