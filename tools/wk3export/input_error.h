// Bad input: one line for the user naming where in the file it is.
#pragma once

#include <stdexcept>
#include <string>

namespace wk3export {

// 1-based line, and column counted in characters within the line.
struct Position {
    int line = 1;
    int column = 1;
};

// Thrown for input the tool refuses before the engine runs (exit code 2).
// With no position the file as a whole is meant.
struct InputError : std::runtime_error {
    InputError(Position at, const std::string& what)
        : std::runtime_error(what), where(at), located(true) {}
    explicit InputError(const std::string& what) : std::runtime_error(what) {}
    Position where;
    bool located = false;
};

// "file:line:column: what", or "file: what" without a position.
std::string describe(const std::string& file, const InputError& error);

}  // namespace wk3export
