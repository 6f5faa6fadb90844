// Bad input: one line for the user naming where in the file it is.
#pragma once

#include <stdexcept>
#include <string>

namespace wk3export {

// 1-based line, and column counted in characters within the line; column 0
// when only the line is known.
struct Position {
    int line = 1;
    int column = 1;
};

// Thrown for input the tool refuses before the engine runs (exit code 2).
// With no position the file as a whole is meant. An error in a CSV field
// names the field (counted from 1) and its column's name instead of the
// column in the line.
struct InputError : std::runtime_error {
    InputError(Position at, const std::string& what)
        : std::runtime_error(what), where(at), located(true) {}
    InputError(Position at, int field_number, std::string name, const std::string& what)
        : std::runtime_error(what),
          where(at),
          located(true),
          field(field_number),
          field_name(std::move(name)) {}
    explicit InputError(const std::string& what) : std::runtime_error(what) {}
    Position where;
    bool located = false;
    int field = 0;  // 0: not in a field
    std::string field_name;
};

// "file:line: field N (name): what" in a field, "file:line:column: what"
// elsewhere ("file:line: what" without a column), or "file: what" without a
// position.
std::string describe(const std::string& file, const InputError& error);

}  // namespace wk3export
