// The stand-in's state, in parts, each kept by the files of its services, and
// the one global through which those services find the active host.
#pragma once

#include <cstdint>

#include "host/filerefs.h"
#include "host/host.h"
#include "host/instrumentation.h"
#include "host/memory_tables.h"
#include "host/messages.h"
#include "host/open_files.h"
#include "host/options.h"
#include "host/service_vector.h"

namespace standin {

struct Host::Impl {
    explicit Impl(Host& owner) : host(owner) { vector.build(memory.wide_memory.entries.data()); }

    Host& host;
    Instrumentation calls;  // instrumentation.cpp
    ServiceVector vector;   // service_vector.cpp
    MemoryTables memory;    // memory_tables.cpp
    HostOptions options;    // options.cpp
    Messages messages;      // messages.cpp
    Filerefs filerefs;      // filerefs.cpp
    OpenFiles files;        // open_files.cpp

    // Counts the call of s and returns the injected status due for it, or 0.
    std::int32_t next_call(Service s) { return calls.next_call(s, vector.flag_of(s)); }
    // The host's current pool, or false with the misuse noted.
    bool check_pool(const void* pool, const char* service);
    // Sets files.plain from the files and the instrumentation (open_files.cpp).
    void find_plain_file();
};

// The state of the active host, or null; a service called without one is a
// fatal fault.
extern Host::Impl* active_state;
[[noreturn]] void no_active_host();
// Inline, as every host write of a long run asks for it.
inline Host::Impl& active_impl() {
    if (active_state == nullptr) no_active_host();
    return *active_state;
}

}  // namespace standin
