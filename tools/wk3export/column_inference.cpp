/*
 * Finds a column's type by elimination. A ColumnInference starts with four candidate types as
 * bits, and add() clears those a value does not fit. type() then picks the first one left in the
 * order of `candidates`, or character when none is.
 */
#include "tools/wk3export/column_inference.h"

#include "tools/wk3export/value_syntax.h"

namespace wk3export {
namespace {

// A type fits when its parser accepts the value; the parsed result is thrown away.
bool fits(ColumnType type, std::string_view v) {
    switch (type) {
        case ColumnType::numeric: return parse_number(v).has_value();
        case ColumnType::date: return parse_date(v).has_value();
        case ColumnType::time: return parse_time(v).has_value();
        case ColumnType::datetime: return parse_datetime(v).has_value();
        case ColumnType::character: return true;
    }
    return true;
}

// In the order of preference when several fit every value.
constexpr ColumnType candidates[] = {ColumnType::numeric, ColumnType::date, ColumnType::time,
                                     ColumnType::datetime};

}  // namespace

const char* type_word(ColumnType type) {
    switch (type) {
        case ColumnType::numeric: return "numeric";
        case ColumnType::date: return "date";
        case ColumnType::time: return "time";
        case ColumnType::datetime: return "datetime";
        case ColumnType::character: return "character";
    }
    return "?";
}

bool calendar_type(ColumnType type) {
    return type == ColumnType::date || type == ColumnType::time || type == ColumnType::datetime;
}

unsigned ColumnInference::add(std::string_view value) {
    // Once no candidate is left, later values are not parsed at all. A missing value rules out
    // nothing.
    if (left_ == 0 || is_missing(value)) return 0;
    unsigned ruled_out = 0;
    for (ColumnType type : candidates)
        if ((left_ & bit(type)) && !fits(type, value)) ruled_out |= bit(type);
    // Bits are cleared and not set again, so a type is reported as ruled out once, by the first
    // value that does not fit. After "2024-01-31" numeric is gone, and a following "abc" does not
    // report it again.
    left_ &= ~ruled_out;
    return ruled_out;
}

ColumnType ColumnInference::type() const {
    for (ColumnType type : candidates)
        if (left_ & bit(type)) return type;
    return ColumnType::character;
}

// An empty list rules out nothing and so gives numeric.
ColumnType infer_type(const std::vector<std::string_view>& values) {
    ColumnInference inference;
    for (std::string_view v : values) inference.add(v);
    return inference.type();
}

}  // namespace wk3export
