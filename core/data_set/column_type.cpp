#include "core/data_set/column_type.h"

namespace wk3export {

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

}  // namespace wk3export
