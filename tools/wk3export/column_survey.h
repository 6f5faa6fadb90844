// What the first pass over a CSV file learns of one column, value by value,
// keeping no values: the type its values allow, its widest label, and the
// first value that each possible outcome would refuse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/wk3export/column_inference.h"
#include "tools/wk3export/csv_reader.h"
#include "tools/wk3export/text_encoding.h"

namespace wk3export {

// A value and where it stands, for a message made once the column's type is known.
struct FirstValue {
    Position at;
    std::string text;
};

class ColumnSurvey {
public:
    // Field k of the record; `scratch` is reused between calls.
    void add(const Record& record, std::size_t k, const TextEncoder& encoder, std::string& scratch);

    const ColumnInference& inference() const { return inference_; }
    // The longest value in the encoder's bytes, cut to what a label holds.
    std::size_t label_bytes() const { return label_bytes_; }
    // The first value, not missing, that is no number.
    const std::optional<FirstValue>& not_a_number() const { return not_a_number_; }
    // The first value the encoder refuses, as the error it is.
    const std::optional<InputError>& unconvertible() const { return unconvertible_; }
    // The first date, and the first datetime, the worksheet cannot hold.
    const std::optional<FirstValue>& date_outside() const { return date_outside_; }
    const std::optional<FirstValue>& datetime_outside() const { return datetime_outside_; }

private:
    ColumnInference inference_;
    std::size_t label_bytes_ = 0;
    std::optional<FirstValue> not_a_number_;
    std::optional<InputError> unconvertible_;
    std::optional<FirstValue> date_outside_;
    std::optional<FirstValue> datetime_outside_;
};

}  // namespace wk3export
