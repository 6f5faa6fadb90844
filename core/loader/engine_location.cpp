#include "core/loader/engine_location.h"

#include <sys/stat.h>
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
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::string executable_directory() {
#if defined(_WIN32)
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer)
        throw std::runtime_error("cannot find the running program's path");
    return directory_of(std::string(buffer, n));
#else
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        throw std::runtime_error("cannot find the running program's path (/proc/self/exe)");
    return directory_of(std::string(buffer, static_cast<std::size_t>(n)));
#endif
}

std::vector<std::string> engine_candidates() {
#if defined(_WIN32)
    return {executable_directory() + "\\kvlwk3db.dll"};
#else
    const std::string dir = executable_directory();
    std::vector<std::string> places{dir + "/" WK3_LIBDIR_FROM_BINDIR "/libkvlwk3db.so"};
    const std::string build_tree = dir + "/../lib/libkvlwk3db.so";
    if (build_tree != places.front()) places.push_back(build_tree);
    return places;
#endif
}

std::string default_engine_path() {
    const std::vector<std::string> places = engine_candidates();
    for (const std::string& place : places) {
        struct stat st;
        if (stat(place.c_str(), &st) == 0) return place;
    }
    return places.front();
}

}  // namespace wk3load
