// What the processor offers beyond the build's baseline, asked once where it
// is first needed: the compiler's own feature check links a start-up routine
// that asks some twenty questions, each a trap out of a virtual machine, in
// every run, --version's too.
#pragma once

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace common {

// SSSE3, the shuffle of bytes by a register of indices (pshufb).
inline bool has_ssse3() {
#if defined(__x86_64__)
    static const bool available = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
    }();
    return available;
#else
    return false;
#endif
}

}  // namespace common
