// How a run ends when it cannot go on: its exit code and the one line said.
#pragma once

#include <string>

#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/input/input_error.h"

namespace wk3export {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_bad_input = 2;

// A failure that ends the run with its own exit code and message.
struct RunFailure {
    int code;
    std::string message;
};

// Bytes that are no text of the input's encoding: only their line is known.
inline std::string undecodable(const std::string& file, const DecodingError& e) {
    return describe(file, InputError(Position{e.line, 0},
                                     std::string(e.what()) +
                                         ": give --input-encoding with the file's encoding"));
}

// Runs `work` over the input `file` (as it is said); what is wrong with the
// input ends the run as a RunFailure.
template <typename Work>
auto stopping_at_bad_input(const std::string& file, Work work) {
    try {
        return work();
    } catch (const InputError& e) {
        throw RunFailure{exit_bad_input, describe(file, e)};
    } catch (const DecodingError& e) {
        throw RunFailure{exit_bad_input, undecodable(file, e)};
    } catch (const ReadError& e) {
        throw RunFailure{exit_bad_input, std::string("wk3export: ") + e.what()};
    }
}

}  // namespace wk3export
