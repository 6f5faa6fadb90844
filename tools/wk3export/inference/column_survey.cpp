#include "tools/wk3export/inference/column_survey.h"

#include <algorithm>

#include "common/byte_scan.h"
#include "core/calendar/calendar.h"
#include "core/data_set/worksheet_limits.h"
#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {

void ColumnSurvey::add_run(const ColumnSurvey& from, const ColumnSurvey& to, int lines_before) {
    inference_.add_run(from.inference_, to.inference_);
    plain_numbers_taken_ = numbers_taken_ && inference_.takes_plain_numbers();
    empty_ += to.empty_ - from.empty_;
    markers_seen_ += to.markers_seen_ - from.markers_seen_;
    met_ |= to.met_;
    quoted_values_ += to.quoted_values_ - from.quoted_values_;
    quoted_markers_ += to.quoted_markers_ - from.quoted_markers_;
    unquoted_markers_ += to.unquoted_markers_ - from.unquoted_markers_;
    inexact_ += to.inexact_ - from.inexact_;
    format_matches_ += to.format_matches_ - from.format_matches_;
    label_bytes_ = std::max(label_bytes_, to.label_bytes_);
    // A first value the run met, where none came before it.
    auto first = [&](std::optional<FirstValue>& slot, const std::optional<FirstValue>& met) {
        if (slot || !met) return;
        slot = met;
        slot->at.line += lines_before;
    };
    first(format_mismatch_, to.format_mismatch_);
    first(format_outside_, to.format_outside_);
    first(made_text_, to.made_text_);
    first(not_a_number_, to.not_a_number_);
    if (!unconvertible_ && to.unconvertible_) {
        unconvertible_ = to.unconvertible_;
        numbers_taken_ = plain_numbers_taken_ = false;
    }
    first(unconvertible_value_, to.unconvertible_value_);
    first(date_outside_, to.date_outside_);
    first(datetime_outside_, to.datetime_outside_);
    first(impossible_date_, to.impossible_date_);
    first(impossible_datetime_, to.impossible_datetime_);
}

void ColumnSurvey::add(const Record& record, std::size_t k, const TextEncoder& encoder,
                       std::string& scratch) {
    const std::string_view text = record.fields[k].text;
    auto first = [&](std::optional<FirstValue>& slot) {
        if (!slot) slot = FirstValue{record.where(k), std::string(text)};
    };
    const int marker = markers_->match(text);
    if (marker == 0) ++empty_;
    const bool quoted = record.fields[k].quoted;
    if (quoted && marker != 0) ++quoted_values_;
    if (marker > 0) {
        if (quoted)
            ++quoted_markers_;
        else
            ++unquoted_markers_;
        ++markers_seen_;
        if (marker <= 64) met_ |= MarkersMet{1} << (marker - 1);
        // Written empty in a text column too: no width of its own.
        if (markers_->in_text()) return;
    }
    if (date_format_ && marker < 0) {
        if (const auto m = date_format_->moment(text)) {
            ++format_matches_;
            if (date_format_->type() != ColumnType::time && !worksheet_date(m->date))
                first(format_outside_);
        } else {
            first(format_mismatch_);
        }
    }
    const unsigned ruled_out = marker >= 0 ? 0 : inference_.add_value(text);
    plain_numbers_taken_ = numbers_taken_ && inference_.takes_plain_numbers();
    if (ruled_out && inference_.type() == ColumnType::character) first(made_text_);
    // Leading zeros, long integers and mixed styles rule numbers out, but
    // --type N reads them.
    if (marker < 0 && !inference_.possible(ColumnType::numeric)) {
        if (!not_a_number_ && !parse_any_currency_number(text, decimal_)) first(not_a_number_);
        if (inexact_integer(text)) ++inexact_;
    }
    if (inference_.possible(ColumnType::date) && !date_outside_) {
        std::optional<CivilDate> d = parse_date(text, order_);
        if (d && !worksheet_date(*d)) first(date_outside_);
    }
    if (inference_.possible(ColumnType::datetime) && !datetime_outside_) {
        std::optional<CivilDateTime> t = parse_datetime(text, order_);
        // Checked as the value sent: rounded, a moment may fall in the next day.
        if (t && (!worksheet_date(t->date) || !worksheet_moment(host_seconds(*t))))
            first(datetime_outside_);
    }
    // The value that ruled the calendar type out while its form stays possible.
    using I = ColumnInference;
    if ((ruled_out & I::bit(ColumnType::date)) && inference_.shaped_but_not_real(ColumnType::date))
        first(impossible_date_);
    if ((ruled_out & I::bit(ColumnType::datetime)) &&
        inference_.shaped_but_not_real(ColumnType::datetime))
        first(impossible_datetime_);
    if (unconvertible_) return;  // as a character column it is refused already
    std::size_t bytes = text.size();
    // An encoder that keeps ASCII is asked only from the first other byte on:
    // the bytes before it are as many in the code page.
    const std::size_t ascii = encoder.keeps_ascii() ? first_non_ascii(text.data(), text.size()) : 0;
    if (ascii < text.size()) {
        try {
            bytes = ascii + encoder.encoded_size(text.substr(ascii), scratch);
        } catch (const EncodingError& e) {
            unconvertible_ = EncodingError(ascii + e.offset, e.what(), e.invalid_utf8);
            numbers_taken_ = plain_numbers_taken_ = false;
            unconvertible_value_ =
                FirstValue{record.where_in(k, ascii + e.offset), std::string(text)};
            return;
        }
    }
    label_bytes_ = std::max(label_bytes_, std::min(bytes, max_label_bytes));
}

}  // namespace wk3export
