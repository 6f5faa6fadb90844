// What each status the engine or the host returns means, in words: the one
// table the host's messages and every tool's lines take it from.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// The meaning of `status` without the particulars a message adds (the name,
// the system's reason); a status neither side defines is said to be unknown.
std::string status_meaning(std::int32_t status);

// A status as the tools print it: its meaning and "(status 0x%08x)".
std::string status_in_words(std::int32_t status);

}  // namespace standin
