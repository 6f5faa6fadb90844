#include "tools/wk3export/convert/row_conversion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/calendar/calendar.h"
#include "core/data_set/worksheet_limits.h"
#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {
namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void changed(const Record& record, std::size_t k) {
    throw InputError(record.where(k), "the file changed while it was read");
}

// The reference returned points into the optional passed in, so a temporary one must be used up
// within the calling expression, as numeric_value does.
template <typename T>
const T& checked(const std::optional<T>& value, const Record& record, std::size_t k) {
    if (!value) changed(record, k);
    return *value;
}

}  // namespace

RowConverter::RowConverter(std::vector<ColumnPlan> plans, ValueForms forms,
                           const TextEncoder& encoder, WarningSink warn)
    : plans_(std::move(plans)), forms_(forms), encoder_(encoder), warn_(std::move(warn)) {}

// Field k must exist in the record: convert_field tests k against `present` before it calls this.
double RowConverter::numeric_value(const ColumnPlan& plan, const Record& record,
                                   std::size_t k) const {
    const std::string_view text = record.fields[k].text;
    // Markers are tried before any parsing, or a marker in a date column would be taken for a
    // changed file.
    if (forms_.markers->missing(text)) return missing;
    // A named date format decides how the text is read, ahead of the column's type.
    if (plan.date_format) return checked(plan.date_format->value(text), record, k);
    switch (plan.type) {
        case ColumnType::date:
            return static_cast<double>(
                host_days(checked(parse_date(text, forms_.order), record, k)));
        case ColumnType::time: return checked(parse_time(text), record, k);
        case ColumnType::datetime:
            return host_seconds(checked(parse_datetime(text, forms_.order), record, k));
        case ColumnType::numeric:
        case ColumnType::character: break;
    }
    return checked(parse_any_currency_number(text, forms_.decimal), record, k);
}

void RowConverter::size_row(std::vector<standin::Value>& row) const {
    // A row of the right size is taken as already set up, is_text included, so the caller must
    // pass the same row from record to record.
    if (row.size() == plans_.size()) return;
    row.assign(plans_.size(), standin::Value::number(0));
    for (std::size_t k = 0; k < plans_.size(); ++k)
        row[k].is_text = plans_[k].type == ColumnType::character;
}

void RowConverter::convert_field(const Record& record, std::size_t k, std::size_t present,
                                 standin::Value& v) const {
    const ColumnPlan& plan = plans_[k];
    if (plan.type != ColumnType::character) {
        v.num = k < present ? numeric_value(plan, record, k) : missing;
        return;
    }
    std::string_view text = k < present ? record.fields[k].text : std::string_view();
    const bool marker_missing =
        forms_.markers->in_text() ||
        (plan.unquoted_markers_missing && k < present && !record.fields[k].quoted);
    if (marker_missing && forms_.markers->match(text) > 0) text = {};
    // Written once, where the row holds it, over the last row's label: room
    // for the text's bytes, which the code page has at most as many of.
    std::string& bytes = v.bytes;
    std::size_t length = 0;
    try {
        if (encoder_.encodes_in_place()) {
            if (bytes.size() < text.size()) bytes.resize(text.size());
            length = encoder_.encode_to(text, bytes.data());
        } else {
            bytes.clear();
            encoder_.encode_into(text, bytes);
            length = bytes.size();
        }
    } catch (const EncodingError&) {
        changed(record, k);
    }
    if (length > max_label_bytes) {
        warn_(InputError(record.where(k), static_cast<int>(plan.field + 1), plan.name,
                         "warning: value of " + std::to_string(length) + " bytes cut to " +
                             std::to_string(max_label_bytes) + ", the most a label holds"));
        length = max_label_bytes;
    }
    if (length > plan.width) changed(record, k);
    v.length = static_cast<std::int32_t>(length);
    // Blank padded to the column's width, as the host hands a text.
    bytes.resize(std::max(bytes.size(), plan.width));
    std::memset(bytes.data() + length, ' ', plan.width - length);
    bytes.resize(plan.width);
    // An empty label starts with NUL, which the engine leaves out whatever
    // the missing-value option says.
    if (length == 0 && plan.width > 0) bytes[0] = '\0';
}

void RowConverter::convert(const Record& record, std::vector<standin::Value>& row) const {
    if (record.fields.size() > plans_.size()) changed(record, 0);
    size_row(row);
    const std::size_t present = record.fields.size();
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    standin::Value* const out = row.data();
    const ColumnPlan* const plans = plans_.data();
    const FieldView* const fields = record.fields.data();
    const std::size_t width = plans_.size();
    const DecimalSeparator decimal = forms_.decimal;
    for (std::size_t k = 0; k < width; ++k) {
        standin::Value& v = out[k];
        if (plans[k].type == ColumnType::numeric && k < present) {
            const FieldNumber number = read_field_number(fields[k].text, decimal);
            // Text that is not a plain number, such as an empty field or a marker, falls through
            // to convert_field.
            if (number.valued) {
                v.num = number.value;
                continue;  // the most common cell, read at once
            }
        }
        convert_field(record, k, present, v);
    }
}

void RowConverter::convert_kept(const CellSpool& spool, std::size_t i, std::string_view raw,
                                Record& record, std::vector<standin::Value>& row) const {
    const CellSpool::StoredRecord& r = spool.record(i);
    size_row(row);
    const std::size_t width = plans_.size();
    const std::size_t present = r.cells;
    record.start = Position{r.line, 1};
    record.at = r.at;
    record.raw = raw;
    if (record.fields.size() != width) record.fields.resize(width);
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    standin::Value* const out = row.data();
    FieldView* const fields = record.fields.data();
    const std::size_t first = r.first_cell;
    // The fields the record has, then the missing ones a short record lacks,
    // so that a cell asks neither which it is.
    const std::size_t kept = std::min(present, width);
    for (std::size_t k = 0; k < kept; ++k) {
        if (spool.number_at(first + k, out[k].num)) continue;
        const CellSpool::Field f = spool.field(first + k);
        // An empty text is all a pass that reads no bytes keeps.
        fields[k].text = f.held       ? std::string_view(f.held, f.size)
                         : f.size > 0 ? raw.substr(f.raw_offset, f.size)
                                      : std::string_view();
        fields[k].raw_offset = f.raw_offset;
        fields[k].quoted = f.quoted;
        convert_field(record, k, present, out[k]);
    }
    for (std::size_t k = kept; k < width; ++k) convert_field(record, k, present, out[k]);
}

}  // namespace wk3export
