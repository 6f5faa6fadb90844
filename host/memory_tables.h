// The two memory tables the engine allocates from: the per-call table of the
// method-call context and the host-wide table of the service vector.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "host/host.h"

namespace standin {

// One memory table: its two entries and the blocks it has handed out.
struct MemoryTable {
    std::array<unsigned char, 16> entries{};
    std::map<void*, std::uint64_t> blocks;  // outstanding block -> size
    std::set<void*> freed;                  // freed and not handed out again
    const char* name = "";
    std::uint32_t alloc_flags = 0;
    std::uint32_t free_flags = 0;
    bool free_passes_size = false;
    Service alloc_service = Service::call_alloc;
    Service free_service = Service::call_free;
};

struct MemoryTables {
    MemoryTables();   // both tables with their entries and rules
    ~MemoryTables();  // frees every block still out
    MemoryTables(const MemoryTables&) = delete;
    MemoryTables& operator=(const MemoryTables&) = delete;

    // The table whose entries are at `entries`, or null.
    MemoryTable* table_at(const void* entries);

    MemoryTable call_memory;
    MemoryTable wide_memory;
    bool refuse_empty_allocations = false;
};

// The two entries of either table.
void* memory_alloc(void* table, std::uint64_t size, std::uint32_t flags);
void memory_free(void* table, void* block, std::uint64_t size, std::uint32_t flags);

}  // namespace standin
