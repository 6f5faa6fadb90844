// The two memory tables: zero-filled blocks, each one accounted for, and a
// sentence for every use that breaks the table's rules.
#include "host/memory_tables.h"

#include <cstdlib>
#include <string>

#include "engine/bytes.h"
#include "host/impl.h"

namespace standin {

namespace {

// Serves allocation and release for both tables through one pair of functions, telling the tables
// apart by the address passed as first argument. The constructor writes those functions into each
// table's entries and sets the flags and the size rule the checks compare against. A released
// block moves from blocks to freed, and back if its address is handed out again, so a second free
// can be told from a pointer the table never gave. Broken rules are noted as misuse.
std::string number(std::uint64_t v) { return std::to_string(v); }

MemoryUse use_of(const MemoryTable& t) {
    MemoryUse use;
    for (const auto& entry : t.blocks) {
        ++use.blocks;
        use.bytes += entry.second;
    }
    return use;
}

}  // namespace

MemoryTables::MemoryTables() {
    for (MemoryTable* t : {&call_memory, &wide_memory}) {
        wk3::store_fn<wk3::services::alloc_fn>(t->entries.data(), layout::memory_table::alloc,
                                               memory_alloc);
        wk3::store_fn<wk3::services::free_fn>(t->entries.data(), layout::memory_table::free,
                                              memory_free);
    }
    call_memory.name = "per-call";
    call_memory.alloc_flags = layout::call_alloc_flags;
    call_memory.free_flags = layout::call_free_flags;
    call_memory.free_passes_size = true;
    wide_memory.name = "host-wide";
    wide_memory.alloc_flags = layout::wide_alloc_flags;
    wide_memory.free_flags = layout::wide_free_flags;
    // Named for this table alone, as the defaults in MemoryTable are the services of the per-call
    // table.
    wide_memory.alloc_service = Service::wide_alloc;
    wide_memory.free_service = Service::wide_free;
}

MemoryTables::~MemoryTables() {
    for (MemoryTable* t : {&call_memory, &wide_memory})
        for (auto& entry : t->blocks) std::free(entry.first);
}

MemoryTable* MemoryTables::table_at(const void* entries) {
    if (entries == call_memory.entries.data()) return &call_memory;
    if (entries == wide_memory.entries.data()) return &wide_memory;
    return nullptr;
}

void* memory_alloc(void* table, std::uint64_t size, std::uint32_t flags) {
    Host::Impl& h = active_impl();
    MemoryTable* t = h.memory.table_at(table);
    if (t == nullptr) {
        h.calls.misuse("an allocation was asked of a table that is not a host memory table");
        return nullptr;
    }
    // Any nonzero status has the same effect here: the caller gets null.
    const bool fail = h.next_call(t->alloc_service) != 0;
    if (flags != t->alloc_flags)
        h.calls.misuse(std::string("the ") + t->name + " table was asked for " + number(size) +
                       " bytes with flags " + number(flags) + " instead of " +
                       number(t->alloc_flags));
    const bool refused = size == 0 && h.memory.refuse_empty_allocations;
    // A size of 0 asks for one byte, since calloc may return null for an empty request and that
    // would look like a failure. The table still books the block with size 0.
    void* block = fail || refused ? nullptr : std::calloc(1, size == 0 ? 1 : size);
    if (block != nullptr) {
        t->blocks[block] = size;
        // calloc may return an address released earlier; dropping it here keeps an address from
        // being in both blocks and freed.
        t->freed.erase(block);
    }
    h.calls.record(t->alloc_service, {}, static_cast<std::int64_t>(size), block != nullptr);
    return block;
}

void memory_free(void* table, void* block, std::uint64_t size, std::uint32_t flags) {
    Host::Impl& h = active_impl();
    MemoryTable* t = h.memory.table_at(table);
    if (t == nullptr) {
        h.calls.misuse("a block was freed to a table that is not a host memory table");
        return;
    }
    // A free returns nothing, so an injected status is dropped, though the call is still numbered.
    h.next_call(t->free_service);
    h.calls.record(t->free_service, {}, static_cast<std::int64_t>(size), 0);
    const std::string table_name = std::string("the ") + t->name + " table";
    if (block == nullptr) {
        h.calls.misuse("a null block was freed to " + table_name);
        return;
    }
    auto it = t->blocks.find(block);
    if (it == t->blocks.end()) {
        if (t->freed.count(block) != 0)
            h.calls.misuse("a block was freed twice to " + table_name);
        else
            h.calls.misuse("a block that " + table_name + " never handed out was freed to it");
        // Left without calling std::free, which is undefined for a pointer that is not a live
        // allocation.
        return;
    }
    if (flags != t->free_flags)
        h.calls.misuse("a block was freed to " + table_name + " with flags " + number(flags) +
                       " instead of " + number(t->free_flags));
    // A block of 64 bytes must come back to the per-call table with size 64, but to the host-wide
    // table with size 0. A wrong size or wrong flags are only noted, and the block is still
    // released.
    const std::uint64_t expected = t->free_passes_size ? it->second : 0;
    if (size != expected)
        h.calls.misuse("a block of " + number(it->second) + " bytes was freed to " + table_name +
                       " with size " + number(size) + " instead of " + number(expected));
    t->blocks.erase(it);
    t->freed.insert(block);
    std::free(block);
}

void* Host::call_memory_table() { return impl_->memory.call_memory.entries.data(); }
void Host::refuse_empty_allocations(bool on) { impl_->memory.refuse_empty_allocations = on; }
MemoryUse Host::call_memory_use() const { return use_of(impl_->memory.call_memory); }
MemoryUse Host::wide_memory_use() const { return use_of(impl_->memory.wide_memory); }

}  // namespace standin
