/*
 * Takes in one field per call and updates what is known of its column. The inference runs first,
 * since the date checks ask which types are still possible after this value. The label width is
 * measured last, in the encoder's bytes.
 */
#include "tools/wk3export/column_survey.h"

#include <algorithm>

#include "tools/wk3export/calendar.h"
#include "tools/wk3export/value_syntax.h"
#include "tools/wk3export/worksheet_limits.h"

namespace wk3export {

void ColumnSurvey::add(const Record& record, std::size_t k, const TextEncoder& encoder,
                       std::string& scratch) {
    const std::string_view text = record.fields[k].text;
    const unsigned ruled_out = inference_.add(text);
    // Numeric is ruled out once at most, so this keeps the value that did it.
    if ((ruled_out & ColumnInference::bit(ColumnType::numeric)) && !not_a_number_)
        not_a_number_ = FirstValue{record.where(k), std::string(text)};
    // A value found here stays even if a later one rules dates out, so it matters only when the
    // column ends as dates.
    if (inference_.possible(ColumnType::date) && !date_outside_) {
        std::optional<CivilDate> d = parse_date(text);
        if (d && !worksheet_date(*d))
            date_outside_ = FirstValue{record.where(k), std::string(text)};
    }
    if (inference_.possible(ColumnType::datetime) && !datetime_outside_) {
        std::optional<CivilDateTime> t = parse_datetime(text);
        if (t && !worksheet_date(t->date))
            datetime_outside_ = FirstValue{record.where(k), std::string(text)};
    }
    if (unconvertible_) return;  // as a character column it is refused already
    std::size_t bytes = text.size();
    // ASCII text keeps its length under an encoder that keeps ASCII, so encoding is skipped.
    if (!encoder.keeps_ascii() || !all_ascii(text)) {
        scratch.clear();
        try {
            encoder.encode_into(text, scratch);
        } catch (const EncodingError& e) {
            unconvertible_ = InputError(record.where_in(k, e.offset), e.what());
            return;
        }
        bytes = scratch.size();
    }
    // Cut before comparing, so the width does not pass max_label_bytes.
    label_bytes_ = std::max(label_bytes_, std::min(bytes, max_label_bytes));
}

}  // namespace wk3export
