// What the first pass over a CSV file learns of one column, value by value,
// keeping no values: the type its values allow, its widest label, and the
// first value that each possible outcome would refuse.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/data_set/worksheet_limits.h"
#include "core/encoding/text_encoding.h"
#include "tools/wk3export/inference/column_inference.h"
#include "tools/wk3export/inference/date_format.h"
#include "tools/wk3export/input/csv_reader.h"

namespace wk3export {

// A value and where it stands, for a message made once the column's type is known.
struct FirstValue {
    Position at;
    std::string text;
};

class ColumnSurvey {
public:
    explicit ColumnSurvey(DecimalSeparator decimal = DecimalSeparator::point, DateForms order = {},
                          const MissingMarkers& markers = MissingMarkers::standard())
        : inference_(decimal, order, markers),
          decimal_(decimal),
          order_(order),
          markers_(&markers) {}

    // Field k of the record; `scratch` is reused between calls.
    void add(const Record& record, std::size_t k, const TextEncoder& encoder, std::string& scratch);
    // add() of a number read at once (`number`, read_field_number) in a
    // column of numbers, which rules nothing out, for an encoder that keeps
    // ASCII: false, having taken nothing, for anything else. Inline, for it
    // is most cells of most files; the caller asks it first, and add() only
    // for what it refuses.
    bool took_number(std::string_view text, const FieldNumber& number) {
        if (!number.plain || !plain_numbers_taken_) return false;
        inference_.take_plain_number(number.decimals);
        // Most numbers of a column are no longer than the longest before them.
        if (text.size() > label_bytes_) label_bytes_ = std::min(text.size(), max_label_bytes);
        return true;
    }

    // Whether the next values would change this as they change `other`
    // (ColumnInference::takes_values_as, and a value refused by the encoder
    // or not on both).
    bool takes_values_as(const ColumnSurvey& other) const {
        return inference_.takes_values_as(other.inference_) &&
               unconvertible_.has_value() == other.unconvertible_.has_value();
    }
    // Takes the values that took `from` to `to` as if they came now, where
    // takes_values_as(from); they were read with lines counted from 1, and
    // stand `lines_before` lines further on.
    void add_run(const ColumnSurvey& from, const ColumnSurvey& to, int lines_before);

    const ColumnInference& inference() const { return inference_; }
    // Values are also tried against `format` (--date-format).
    void read_with(std::shared_ptr<const DateFormat> format) {
        date_format_ = std::move(format);
        numbers_taken_ = numbers_taken_ && !date_format_;
        plain_numbers_taken_ = numbers_taken_ && inference_.takes_plain_numbers();
    }
    const std::shared_ptr<const DateFormat>& date_format() const { return date_format_; }
    // The values that matched it; the first that did not; the first whose
    // day the worksheet cannot hold.
    long format_matches() const { return format_matches_; }
    const std::optional<FirstValue>& format_mismatch() const { return format_mismatch_; }
    const std::optional<FirstValue>& format_outside() const { return format_outside_; }
    // The empty fields, and the fields that were one of the markers.
    long empty_fields() const { return empty_; }
    long marker_fields() const { return markers_seen_; }
    MarkersMet markers_met() const { return met_; }
    // Unquoted markers in a column whose every other value was quoted (as R
    // writes a text column): missing, though markers are text in text
    // columns; a quoted "NA" stays text.
    bool unquoted_markers_missing() const {
        return !markers_->in_text() && unquoted_markers_ > 0 && quoted_values_ > 0 &&
               quoted_values_ == inference_.values() + quoted_markers_;
    }
    long unquoted_markers() const { return unquoted_markers_; }
    // The integers a number would round (inexact_integer), for --type N.
    long inexact_integers() const { return inexact_; }
    // The longest value in the encoder's bytes, cut to what a label holds.
    std::size_t label_bytes() const { return label_bytes_; }
    // The first value after which only text was possible.
    const std::optional<FirstValue>& made_text() const { return made_text_; }
    // The first value, not missing, that is no number in any written form.
    const std::optional<FirstValue>& not_a_number() const { return not_a_number_; }
    // The first value the encoder refuses, as the error it is.
    const std::optional<EncodingError>& unconvertible() const { return unconvertible_; }
    const std::optional<FirstValue>& unconvertible_value() const { return unconvertible_value_; }
    // The first date, and the first datetime, the worksheet cannot hold.
    const std::optional<FirstValue>& date_outside() const { return date_outside_; }
    const std::optional<FirstValue>& datetime_outside() const { return datetime_outside_; }
    // The first value with a date's (a datetime's) form whose day does not exist.
    const std::optional<FirstValue>& impossible_date() const { return impossible_date_; }
    const std::optional<FirstValue>& impossible_datetime() const { return impossible_datetime_; }

private:
    ColumnInference inference_;
    DecimalSeparator decimal_;
    DateForms order_;
    const MissingMarkers* markers_;
    long empty_ = 0;
    long markers_seen_ = 0;
    MarkersMet met_ = 0;
    long quoted_values_ = 0;  // markers among them
    long quoted_markers_ = 0;
    long unquoted_markers_ = 0;
    long inexact_ = 0;
    std::shared_ptr<const DateFormat> date_format_;
    long format_matches_ = 0;
    std::optional<FirstValue> format_mismatch_;
    std::optional<FirstValue> format_outside_;
    std::size_t label_bytes_ = 0;
    std::optional<FirstValue> made_text_;
    std::optional<FirstValue> not_a_number_;
    std::optional<EncodingError> unconvertible_;
    // No unconvertible_ nor date_format_; and that with the inference taking
    // plain numbers, what took_number asks, in one load.
    bool numbers_taken_ = true;
    bool plain_numbers_taken_ = false;
    std::optional<FirstValue> unconvertible_value_;  // where it stands
    std::optional<FirstValue> date_outside_;
    std::optional<FirstValue> datetime_outside_;
    std::optional<FirstValue> impossible_date_;
    std::optional<FirstValue> impossible_datetime_;
};

}  // namespace wk3export
