// Placeholder until name resolution lands.
#include "engine/methods.h"
namespace wk3 {
std::int32_t wk3_assign(void*) noexcept { return 0; }
}  // namespace wk3
