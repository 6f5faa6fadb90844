// A WK3 file's cells as wk3dump --cells shows them, for the read entry.
#pragma once

#include <string>

namespace kvlwk3api {

// CSV text in UTF-8; code_page "" for the default. Throws Refusal.
std::string cells_text(const std::string& path, const std::string& code_page);

}  // namespace kvlwk3api
