// Why a typed output name is one the engine refuses as unusable, said in the
// user's terms (the engine's status says only that it is).
#pragma once

#include <filesystem>
#include <string>

namespace wk3export {

// What is wrong with `typed` as an output name resolved in `directory`, or
// "" when nothing is seen.
std::string name_problem(const std::string& typed, const std::filesystem::path& directory);

// A name that is the extension alone (".WK3", "out/.wk3") comes most often
// from a name built around an empty variable; the engine would take it for
// a hidden name without an extension and write ".WK3.WK3".
bool extension_alone(const std::string& typed);

// The extension of `typed` when it is one the engine refuses (any but WK3, in
// any case; a name ending in a dot has none), or "".
std::string refused_extension(const std::string& typed);

}  // namespace wk3export
