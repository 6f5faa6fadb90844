// Placeholder until the writer lands.
#include "engine/methods.h"
namespace wk3 {
std::int32_t wk3_open(void*) noexcept { return 0; }
std::int32_t wk3_io(void*) noexcept { return 0; }
}  // namespace wk3
