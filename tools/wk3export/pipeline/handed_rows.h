// Rows handed from the thread that converts them to the one that drives the
// engine, whole: each is swapped into the caller's row, never copied, and the
// row it is swapped with comes back to be converted into, with the storage of
// its labels. A label is written once, where the engine reads it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/data_model.h"

namespace wk3export {

class HandedRows {
public:
    void clear() { size_ = 0; }
    // The row to convert the next one into: one handed over before, or new.
    std::vector<standin::Value>& next_row() {
        if (size_ == rows_.size()) rows_.emplace_back();
        return rows_[size_];
    }
    // next_row() holds a row now.
    void add() { ++size_; }
    std::size_t size() const { return size_; }
    // Row i into `row`, whose own storage takes its place.
    void hand_over(std::size_t i, std::vector<standin::Value>& row) { row.swap(rows_[i]); }

private:
    std::vector<std::vector<standin::Value>> rows_;
    std::size_t size_ = 0;
};

}  // namespace wk3export
