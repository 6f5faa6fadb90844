// The type of a CSV column, decided from all of its values.
#pragma once

#include <string_view>
#include <vector>

namespace wk3export {

enum class ColumnType { numeric, date, time, datetime, character };

const char* type_word(ColumnType type);
bool calendar_type(ColumnType type);  // date, time or datetime

// Numeric when every value that is not missing is a number (so also when all
// are missing); date, time or datetime when every such value has that ISO
// form; otherwise character.
ColumnType infer_type(const std::vector<std::string_view>& values);

}  // namespace wk3export
