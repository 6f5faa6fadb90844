// The library's exports and its one process-wide value.
#include <cstring>

#include "engine/host_calls.h"
#include "engine/module_records.h"

#if defined(_WIN32)
#define WK3_EXPORT extern "C" __declspec(dllexport)
#else
#define WK3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace wk3 {
const void* host_vector = nullptr;
}  // namespace wk3

WK3_EXPORT const void* mcn_main(const void* vector, void*) noexcept {
    wk3::host_vector = vector;
    return &wk3::wk3_image_info;
}

WK3_EXPORT std::int32_t hbvercn1(void* destination) noexcept {
    std::memcpy(destination, &wk3::wk3_build_info, sizeof wk3::wk3_build_info);
    return 0;
}

#if defined(_WIN32)
// Nothing to set up at load; every reason is a success.
extern "C" int __stdcall DllMain(void*, unsigned long, void*) { return 1; }
#endif
