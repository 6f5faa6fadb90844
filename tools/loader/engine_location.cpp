#include "tools/loader/engine_location.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace wk3load {
namespace {

std::string directory_of(const std::string& path) {
    std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // A slash at position 0 is kept, so "/tool" gives "/" and not an empty string, while
    // "/usr/bin/tool" gives "/usr/bin".
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::string executable_directory() {
#if defined(_WIN32)
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result as long as the buffer means the path was cut off.
    if (n == 0 || n >= sizeof buffer)
        throw std::runtime_error("cannot find the running program's path");
    return directory_of(std::string(buffer, n));
#else
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating zero and cuts long paths silently, so a completely filled
    // buffer counts as failure and n sets the string's length.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        throw std::runtime_error("cannot find the running program's path (/proc/self/exe)");
    return directory_of(std::string(buffer, static_cast<std::size_t>(n)));
#endif
}

std::string default_engine_path() {
#if defined(_WIN32)
    return executable_directory() + "\\kvlwk3db.dll";
#else
    return executable_directory() + "/../lib/libkvlwk3db.so";
#endif
}

}  // namespace wk3load
