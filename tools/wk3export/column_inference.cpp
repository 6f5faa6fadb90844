#include "tools/wk3export/column_inference.h"

#include "tools/wk3export/value_syntax.h"

namespace wk3export {
namespace {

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

ColumnType infer_type(const std::vector<std::string_view>& values) {
    static constexpr ColumnType candidates[] = {ColumnType::numeric, ColumnType::date,
                                                ColumnType::time, ColumnType::datetime};
    for (ColumnType type : candidates) {
        bool all = true;
        for (std::string_view v : values) {
            if (!is_missing(v) && !fits(type, v)) {
                all = false;
                break;
            }
        }
        if (all) return type;
    }
    return ColumnType::character;
}

}  // namespace wk3export
