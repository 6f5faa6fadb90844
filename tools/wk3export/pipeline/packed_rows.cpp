#include "tools/wk3export/pipeline/packed_rows.h"

#include <cstring>

namespace wk3export {
namespace {

// The bytes before the trailing blanks, eight at a time over a wide padding.
std::size_t before_trailing_blanks(const std::string& bytes) {
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    std::size_t kept = bytes.size();
    for (std::uint64_t w; kept >= 8; kept -= 8) {
        std::memcpy(&w, bytes.data() + kept - 8, 8);
        if (w != blanks) break;
    }
    while (kept > 0 && bytes[kept - 1] == ' ') --kept;
    return kept;
}

const std::int32_t number_length = standin::Value::number(0).length;

}  // namespace

void PackedRows::clear() {
    rows_.clear();
    is_text_.clear();
    numbers_.clear();
    labels_.clear();
    label_bytes_.clear();
}

void PackedRows::add(const std::vector<standin::Value>& row) {
    const std::size_t n = row.size();
    const std::size_t cells = is_text_.size(), numbers = numbers_.size();
    rows_.push_back(Row{cells, numbers, labels_.size()});
    // Room for every cell as either, taken once; the numbers' is cut back after.
    is_text_.resize(cells + n);
    numbers_.resize(numbers + n);
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    std::uint8_t* const is_text = is_text_.data() + cells;
    double* const number = numbers_.data() + numbers;
    const standin::Value* const in = row.data();
    std::size_t numbers_used = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const standin::Value& v = in[k];
        is_text[k] = v.is_text;
        if (!v.is_text) {
            number[numbers_used++] = v.num;
            continue;
        }
        const std::size_t kept = before_trailing_blanks(v.bytes);
        labels_.push_back(Label{label_bytes_.size(), static_cast<std::uint32_t>(kept),
                                static_cast<std::uint32_t>(v.bytes.size()), v.length});
        label_bytes_.append(v.bytes, 0, kept);
    }
    numbers_.resize(numbers + numbers_used);
}

void PackedRows::unpack(std::size_t i, std::vector<standin::Value>& row) const {
    const Row& r = rows_[i];
    const std::size_t end = i + 1 < rows_.size() ? rows_[i + 1].cells : is_text_.size();
    const std::size_t n = end - r.cells;
    row.resize(n);
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    standin::Value* const out = row.data();
    const std::uint8_t* const is_text = is_text_.data() + r.cells;
    const double* number = numbers_.data() + r.numbers;
    const Label* label = labels_.data() + r.labels;
    for (std::size_t k = 0; k < n; ++k) {
        standin::Value& v = out[k];
        v.is_text = is_text[k] != 0;
        if (!v.is_text) {
            v.num = *number++;
            // As the row it goes into most often was a row like it, most of
            // a number's fields are as they should be already.
            if (v.length != number_length) v.length = number_length;
            if (!v.bytes.empty()) v.bytes.clear();
            continue;
        }
        const Label& l = *label++;
        v.bytes.assign(label_bytes_, l.at, l.kept);
        v.bytes.resize(l.size, ' ');
        v.length = l.length;
        v.num = 0;
    }
}

}  // namespace wk3export
