#include "tools/wk3export/pipeline/cores.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace wk3export {

std::size_t cores_available() {
#if defined(__linux__)
    // The affinity mask, which taskset and container limits narrow; the
    // count of the machine's cores does not see them.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<std::size_t>(n);
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace wk3export
