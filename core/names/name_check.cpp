#include "core/names/name_check.h"

#include <algorithm>

#include "common/text.h"
#include "core/data_set/worksheet_limits.h"

namespace wk3export {

std::string column_name_key(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return common::upper(std::move(name));
}

std::string column_name_problem(const std::string& name, std::vector<std::string>& keys) {
    if (name.size() > max_name_bytes)
        return "the column name is longer than " + std::to_string(max_name_bytes) +
               " bytes: shorten it";
    std::string key = column_name_key(name);
    if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return "the column name appears twice (case and trailing blanks aside): rename one";
    keys.push_back(std::move(key));
    return {};
}

}  // namespace wk3export
