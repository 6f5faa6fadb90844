#include "core/loader/engine_library.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"
#include "engine/module_records.h"
#include "host/status_meaning.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace wk3load {
namespace {

#if defined(_WIN32)
std::string last_error() {
    DWORD code = GetLastError();
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' '))
        text[--n] = 0;
    return n ? std::string(text, n) : "error " + std::to_string(code);
}
void* open_library(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
void* find_symbol(void* handle, const char* name) {
    FARPROC p = GetProcAddress(static_cast<HMODULE>(handle), name);
    void* raw = nullptr;
    std::memcpy(&raw, &p, sizeof raw);
    return raw;
}
#else
std::string last_error() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void close_library(void* handle) { dlclose(handle); }
void* find_symbol(void* handle, const char* name) {
    dlerror();
    return dlsym(handle, name);
}
#endif

template <typename Fn>
Fn as_function(void* raw) {
    static_assert(sizeof(Fn) == sizeof raw);
    Fn fn;
    std::memcpy(&fn, &raw, sizeof fn);
    return fn;
}

[[noreturn]] void malformed(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": not a kvlwk3db engine: " + what);
}

// The module descriptor the image information leads to, checked on the way.
const void* module_descriptor(const std::string& path, const void* image) {
    if (image == nullptr) malformed(path, "mcn_main returned no image information");
    if (std::memcmp(wk3::at(image, wk3::layout::image_info::tag), wk3::image_info_tag,
                    sizeof wk3::image_info_tag) != 0)
        malformed(path, "the image information lacks its tag");
    const void* list = wk3::load_ptr(image, wk3::layout::image_info::module_list);
    if (list == nullptr) malformed(path, "the image information has no module list");
    const void* desc = wk3::load_ptr(list, 0);
    if (desc == nullptr) malformed(path, "the module list is empty");
    if (std::memcmp(wk3::at(desc, wk3::layout::module_desc::name), wk3::module_name,
                    sizeof wk3::module_name - 1) != 0)
        malformed(path, std::string("the first module is not ") + wk3::module_name);
    return desc;
}

}  // namespace

EngineLibrary::EngineLibrary(const std::string& path) : path_(path) {
    handle_ = open_library(path);
    if (handle_ == nullptr)
        throw std::runtime_error("cannot load the engine " + path + ": " + last_error());
    mcn_main_ = find_symbol(handle_, "mcn_main");
    hbvercn1_ = find_symbol(handle_, "hbvercn1");
    if (mcn_main_ == nullptr || hbvercn1_ == nullptr) {
        std::string why = last_error();
        close_library(handle_);
        handle_ = nullptr;
        malformed(path, "it does not export mcn_main and hbvercn1 (" + why + ")");
    }
}

EngineLibrary::~EngineLibrary() {
    if (handle_ != nullptr) close_library(handle_);
}

standin::Methods EngineLibrary::install(standin::Host& host) {
    const void* image = as_function<wk3::services::mcn_main_fn>(mcn_main_)(host.vector(), nullptr);
    const void* desc = module_descriptor(path_, image);
    void* install_raw = wk3::load_ptr(desc, wk3::layout::module_desc::install);
    if (install_raw == nullptr)
        malformed(path_, "the module descriptor names no registration routine");

    unsigned char method_table[3 * 8] = {};
    unsigned char engine_record[wk3::layout::engine_record::size] = {};
    wk3::store_ptr(engine_record, wk3::layout::engine_record::method_table, method_table);
    std::int32_t status =
        as_function<wk3::services::install_fn>(install_raw)(nullptr, engine_record);
    if (status != 0)
        malformed(path_, "its registration routine failed: " + standin::status_in_words(status));

    using wk3::services::method_fn;
    standin::Methods methods{};
    methods.open = wk3::load_fn<method_fn>(method_table, wk3::layout::method_entry::open);
    methods.assign = wk3::load_fn<method_fn>(method_table, wk3::layout::method_entry::assign);
    methods.io = wk3::load_fn<method_fn>(method_table, wk3::layout::method_entry::io);
    if (!methods.open || !methods.assign || !methods.io)
        malformed(path_, "its registration routine left a method entry empty");
    return methods;
}

}  // namespace wk3load
