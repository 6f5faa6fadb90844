/*
 * Asks the dynamic linker which file holds this function and puts the engine's file name in that
 * file's directory.
 */
#include "api/library_location.h"

#include <dlfcn.h>

#include <stdexcept>

namespace kvlwk3api {

std::string engine_beside_library() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&engine_beside_library), &info) == 0 ||
        info.dli_fname == nullptr)
        throw std::runtime_error("cannot find the API library's own path");
    std::string path = info.dli_fname;
    std::string::size_type slash = path.rfind('/');
    // /opt/x/api.so gives /opt/x/libkvlwk3db.so; a bare api.so gives ./libkvlwk3db.so.
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
           "/libkvlwk3db.so";
}

}  // namespace kvlwk3api
