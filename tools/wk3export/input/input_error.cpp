/*
 * Builds the one line that tells the user where bad input stands, from the least exact place to a
 * named field.
 */
#include "tools/wk3export/input/input_error.h"

namespace wk3export {

std::string describe(const std::string& file, const InputError& error) {
    if (!error.located) return file + ": " + error.what();
    std::string line = file + ":" + std::to_string(error.where.line) + ":";
    // Without field or column only the line is left: "a.csv:7: what".
    if (error.field == 0 && error.where.column == 0) return line + " " + error.what();
    if (error.field == 0) return line + std::to_string(error.where.column) + ": " + error.what();
    std::string field = " field " + std::to_string(error.field);
    if (!error.field_name.empty()) field += " (" + error.field_name + ")";
    return line + field + ": " + error.what();
}

}  // namespace wk3export
