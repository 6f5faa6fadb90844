// The type of a CSV column, decided from all of its values, one value at a
// time and keeping none of them.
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
class ColumnInference {
public:
    // Takes one value into account; returns the types it ruled out, as bits
    // of `bit(type)`.
    unsigned add(std::string_view value);
    ColumnType type() const;
    // Whether `type` is still possible (character always is).
    bool possible(ColumnType type) const {
        return type == ColumnType::character || (left_ & bit(type));
    }
    static constexpr unsigned bit(ColumnType type) { return 1u << static_cast<unsigned>(type); }

private:
    unsigned left_ = bit(ColumnType::numeric) | bit(ColumnType::date) | bit(ColumnType::time) |
                     bit(ColumnType::datetime);
};

ColumnType infer_type(const std::vector<std::string_view>& values);

}  // namespace wk3export
