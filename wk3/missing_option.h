// The host option SS_MISS, which decides whether missing values give cells.
#pragma once

namespace wk3 {

// Sets the NULLS option bit when SS_MISS is a leading part of "NULLS" (any case).
void wk3_read_missing_option(void* context);

}  // namespace wk3
