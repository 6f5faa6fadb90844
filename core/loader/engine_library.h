// Loading the engine library the way the host loads its modules: open the
// library, hand mcn_main the service vector, follow the image information to
// the module descriptor, and let its registration routine fill a method table.
#pragma once

#include <string>

#include "host/host.h"
#include "host/run_data_set.h"

namespace wk3load {

class EngineLibrary {
public:
    // Opens the library and resolves its two exports; throws std::runtime_error
    // naming the path and the loader's reason when either fails.
    explicit EngineLibrary(const std::string& path);
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    // Binds the engine to the host's service vector and returns its three
    // methods; throws std::runtime_error when the records it hands out are not
    // those of the kvlwk3db module.
    standin::Methods install(standin::Host& host);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    void* mcn_main_ = nullptr;
    void* hbvercn1_ = nullptr;
};

}  // namespace wk3load
