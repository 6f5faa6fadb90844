// The two memory tables: zero-filled blocks, each one accounted for, and a
// sentence for every use that breaks the table's rules.
#include <cstdlib>

#include "host/impl.h"

namespace standin {

namespace {

MemoryTable* table_of(Host::Impl& h, const void* table) {
    if (table == h.call_memory.entries.data()) return &h.call_memory;
    if (table == h.wide_memory.entries.data()) return &h.wide_memory;
    return nullptr;
}

std::string number(std::uint64_t v) { return std::to_string(v); }

}  // namespace

void* memory_alloc(void* table, std::uint64_t size, std::uint32_t flags) {
    Host::Impl& h = active_impl();
    MemoryTable* t = table_of(h, table);
    if (t == nullptr) {
        h.misuse("an allocation was asked of a table that is not a host memory table");
        return nullptr;
    }
    const bool fail = h.next_call(t->alloc_service) != 0;
    if (flags != t->alloc_flags)
        h.misuse(std::string("the ") + t->name + " table was asked for " + number(size) +
                 " bytes with flags " + number(flags) + " instead of " + number(t->alloc_flags));
    const bool refused = size == 0 && h.refuse_empty_allocations;
    void* block = fail || refused ? nullptr : std::calloc(1, size == 0 ? 1 : size);
    if (block != nullptr) {
        t->blocks[block] = size;
        t->freed.erase(block);
    }
    h.record(t->alloc_service, {}, static_cast<std::int64_t>(size), block != nullptr);
    return block;
}

void memory_free(void* table, void* block, std::uint64_t size, std::uint32_t flags) {
    Host::Impl& h = active_impl();
    MemoryTable* t = table_of(h, table);
    if (t == nullptr) {
        h.misuse("a block was freed to a table that is not a host memory table");
        return;
    }
    h.next_call(t->free_service);
    h.record(t->free_service, {}, static_cast<std::int64_t>(size), 0);
    const std::string table_name = std::string("the ") + t->name + " table";
    if (block == nullptr) {
        h.misuse("a null block was freed to " + table_name);
        return;
    }
    auto it = t->blocks.find(block);
    if (it == t->blocks.end()) {
        if (t->freed.count(block) != 0)
            h.misuse("a block was freed twice to " + table_name);
        else
            h.misuse("a block that " + table_name + " never handed out was freed to it");
        return;
    }
    if (flags != t->free_flags)
        h.misuse("a block was freed to " + table_name + " with flags " + number(flags) +
                 " instead of " + number(t->free_flags));
    const std::uint64_t expected = t->free_passes_size ? it->second : 0;
    if (size != expected)
        h.misuse("a block of " + number(it->second) + " bytes was freed to " + table_name +
                 " with size " + number(size) + " instead of " + number(expected));
    t->blocks.erase(it);
    t->freed.insert(block);
    std::free(block);
}

void Host::Impl::free_all_blocks() {
    for (MemoryTable* t : {&call_memory, &wide_memory}) {
        for (auto& entry : t->blocks) std::free(entry.first);
        t->blocks.clear();
    }
}

namespace {
MemoryUse use_of(const MemoryTable& t) {
    MemoryUse use;
    for (const auto& entry : t.blocks) {
        ++use.blocks;
        use.bytes += entry.second;
    }
    return use;
}
}  // namespace

MemoryUse Host::call_memory_use() const { return use_of(impl_->call_memory); }
MemoryUse Host::wide_memory_use() const { return use_of(impl_->wide_memory); }

}  // namespace standin
