// Rows handed from the thread that converts them to the one that drives the
// engine, packed: a number in its 8 bytes, a label in its bytes less the
// trailing blanks. A row of host values is about 56 bytes a value; packed,
// far fewer cache lines cross from one core to the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/data_model.h"

namespace wk3export {

class PackedRows {
public:
    void clear();
    // A row whose numbers are as Value::number makes them.
    void add(const std::vector<standin::Value>& row);
    std::size_t size() const { return rows_.size(); }
    // Row i as it was added, into `row`, whose storage is reused.
    void unpack(std::size_t i, std::vector<standin::Value>& row) const;

private:
    struct Label {
        std::size_t at;           // in label_bytes_
        std::uint32_t kept;       // bytes before the trailing blanks
        std::uint32_t size;       // with them
        std::int32_t length = 0;  // the value's length
    };
    struct Row {
        std::size_t cells, numbers, labels;  // where its own begin
    };
    std::vector<Row> rows_;
    std::vector<std::uint8_t> is_text_;  // per cell
    std::vector<double> numbers_;
    std::vector<Label> labels_;
    std::string label_bytes_;
};

}  // namespace wk3export
