// Why a typed output name is one the engine refuses as unusable, said in the
// user's terms (the engine's status says only that it is).
#pragma once

#include <filesystem>
#include <string>

namespace wk3export {

// What is wrong with `typed` as an output name resolved in `directory`, or
// "" when nothing is seen.
std::string name_problem(const std::string& typed, const std::filesystem::path& directory);

}  // namespace wk3export
