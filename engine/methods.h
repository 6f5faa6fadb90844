// The engine's routines that the host reaches through pointers: the
// registration routine named in the module descriptor and the three methods
// it puts into the host's method table.
#pragma once

#include <cstdint>

namespace wk3 {

[[nodiscard]] std::int32_t wk3_install(void* unused, void* engine_record) noexcept;

[[nodiscard]] std::int32_t wk3_open(void* context) noexcept;
[[nodiscard]] std::int32_t wk3_assign(void* context) noexcept;
[[nodiscard]] std::int32_t wk3_io(void* context) noexcept;

}  // namespace wk3
