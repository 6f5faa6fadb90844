// Status codes of the engine's own failures. 0 is success; any other host
// status is passed up as it stands.
#pragma once

#include <cstdint>

namespace wk3::status {

constexpr std::int32_t ok = 0;
constexpr std::int32_t no_memory = static_cast<std::int32_t>(0x80000803u);
// No control block, or the descriptors ran out before the output column count.
constexpr std::int32_t bad_state = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t bad_name = static_cast<std::int32_t>(0x8002a874u);
constexpr std::int32_t wildcard = static_cast<std::int32_t>(0x8002a814u);
constexpr std::int32_t bad_extension = static_cast<std::int32_t>(0x8002a805u);
constexpr std::int32_t path_build_failed = static_cast<std::int32_t>(0x8002a818u);
constexpr std::int32_t no_directory = static_cast<std::int32_t>(0x8002a873u);
constexpr std::int32_t output_refused = static_cast<std::int32_t>(0x8002a868u);
constexpr std::int32_t request_refused = static_cast<std::int32_t>(0x8002a869u);
constexpr std::int32_t date_out_of_range = static_cast<std::int32_t>(0x8002a86du);
constexpr std::int32_t worksheet_full = static_cast<std::int32_t>(0x8002a87eu);

}  // namespace wk3::status
