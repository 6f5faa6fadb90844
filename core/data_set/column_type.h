// What a column's values are, as a data set's column carries them.
#pragma once

namespace wk3export {

enum class ColumnType { numeric, date, time, datetime, character };

const char* type_word(ColumnType type);
bool calendar_type(ColumnType type);  // date, time or datetime

}  // namespace wk3export
