/*
 * Puts the file, and the line and column if located, before the message: "a.csv:3:5: what".
 */
#include "tools/wk3export/input_error.h"

namespace wk3export {

std::string describe(const std::string& file, const InputError& error) {
    if (!error.located) return file + ": " + error.what();
    return file + ":" + std::to_string(error.where.line) + ":" +
           std::to_string(error.where.column) + ": " + error.what();
}

}  // namespace wk3export
