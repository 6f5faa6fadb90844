// The memory tables: zero-filled blocks, exact accounting, and a sentence for
// each break of a table's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host_fixture.h"

namespace {

using namespace wk3;
using hosttest::HostTest;
using standin::MemoryUse;

// Takes and returns blocks through the engine's own host calls, which find the host through the
// vector the fixture sets, then reads the host's books: blocks and bytes outstanding per table,
// the sentences in memory_errors, and the recorded calls. The call table and the wide table are
// counted apart and differ in the flags and release size they accept. Sentences pile up over a
// test, so a final count covers the earlier breaks too.
class Memory : public HostTest {
protected:
    void* call_table() { return host_.call_memory_table(); }
    bool errors_mention(const std::string& word) const {
        const auto errors = host_.memory_errors();
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(word) != std::string::npos; });
    }
};

TEST_F(Memory, BlocksAreZeroFilledAndAccountedPerTable) {
    auto* a = static_cast<unsigned char*>(host_alloc(call_table(), 100, layout::call_alloc_flags));
    auto* b = static_cast<unsigned char*>(host_wide_alloc(260));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(std::all_of(a, a + 100, [](unsigned char c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(b, b + 260, [](unsigned char c) { return c == 0; }));
    // MemoryUse holds blocks, then bytes: one block of 100 here and one of 260 below, so neither
    // table counts the other's.
    EXPECT_EQ(host_.call_memory_use(), (MemoryUse{1, 100}));
    EXPECT_EQ(host_.wide_memory_use(), (MemoryUse{1, 260}));

    host_free(call_table(), a, 100, layout::call_free_flags);
    host_wide_free(b);
    EXPECT_EQ(host_.call_memory_use(), MemoryUse{});
    EXPECT_EQ(host_.wide_memory_use(), MemoryUse{});
    EXPECT_TRUE(host_.memory_errors().empty());
    // Two blocks were taken, but the wide one is not recorded as call_alloc, so one entry is left,
    // with the requested 100 bytes in number.
    const auto allocs = host_.calls_of(standin::Service::call_alloc);
    ASSERT_EQ(allocs.size(), 1u);
    EXPECT_EQ(allocs[0].number, 100);
    EXPECT_EQ(allocs[0].result, 1);
}

// A row breaks one rule and keeps the others, so the single sentence expected has one cause. Read
// across the rows, the call table takes 8194 to allocate, then the true size and flags 0 to free;
// the wide table takes 8198, then size 0 and flags 4.
struct Misuse {
    const char* name;
    bool wide;
    std::uint32_t alloc_flags;
    std::uint64_t free_size;
    std::uint32_t free_flags;
    const char* word;  // what the sentence must name
};

class MemoryMisuse : public Memory, public ::testing::WithParamInterface<Misuse> {};

TEST_P(MemoryMisuse, IsReportedAndTheBlockStillAccounted) {
    const Misuse& m = GetParam();
    void* table = m.wide ? host_wide_memory() : call_table();
    void* block = host_alloc(table, 16, m.alloc_flags);
    // Wrong allocation flags are reported, yet the block is still handed out, so the release below
    // has something to work on.
    ASSERT_NE(block, nullptr);
    host_free(table, block, m.free_size, m.free_flags);
    EXPECT_EQ(host_.memory_errors().size(), 1u);
    EXPECT_TRUE(errors_mention(m.word)) << testing::PrintToString(host_.memory_errors());
}

INSTANTIATE_TEST_SUITE_P(Rules, MemoryMisuse,
                         ::testing::Values(Misuse{"CallAllocFlags", false, 8198, 16, 0,
                                                  "flags 8198"},
                                           Misuse{"CallFreeSize", false, 8194, 15, 0, "size 15"},
                                           Misuse{"CallFreeFlags", false, 8194, 16, 4, "flags 4"},
                                           Misuse{"WideAllocFlags", true, 8194, 0, 4, "flags 8194"},
                                           Misuse{"WideFreeSize", true, 8198, 16, 4, "size 16"},
                                           Misuse{"WideFreeFlags", true, 8198, 0, 0, "flags 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Memory, EmptyAllocationsAreRefusedWhenTheHostIsToldTo) {
    void* given = host_wide_alloc(0);
    EXPECT_NE(given, nullptr);
    host_wide_free(given);
    host_.refuse_empty_allocations(true);
    // A refusal is a null result and nothing more: the checks at the end find no wide block
    // outstanding and no sentence.
    EXPECT_EQ(host_wide_alloc(0), nullptr);
    EXPECT_EQ(host_alloc(call_table(), 0, layout::call_alloc_flags), nullptr);
    void* block = host_wide_alloc(1);
    EXPECT_NE(block, nullptr);
    host_wide_free(block);
    EXPECT_EQ(host_.wide_memory_use(), standin::MemoryUse{});
    EXPECT_TRUE(host_.memory_errors().empty());
}

TEST_F(Memory, DoubleFreeUnknownBlockAndWrongTableAreReported) {
    void* block = host_alloc(call_table(), 8, layout::call_alloc_flags);
    host_free(call_table(), block, 8, 0);
    host_free(call_table(), block, 8, 0);
    EXPECT_TRUE(errors_mention("twice"));

    int local = 0;
    host_free(call_table(), &local, 4, 0);
    EXPECT_TRUE(errors_mention("never handed out"));

    void* wide = host_wide_alloc(8);
    host_free(call_table(), wide, 8, 0);  // belongs to the other table: stays outstanding
    EXPECT_EQ(host_.wide_memory_use(), (MemoryUse{1, 8}));
    EXPECT_EQ(host_.memory_errors().size(), 3u);
    host_wide_free(wide);
}

TEST_F(Memory, ServiceCalledWithAnotherPoolIsReported) {
    int other_pool = 0;
    // The tables are reached through an array of 8-byte pointers, so entry 39 lies at byte 312.
    // Fetching the function from its table and calling it directly lets the test choose the pool
    // address it passes.
    const void* table39 = load_ptr(load_ptr(host_vector, layout::vector::tables), 8 * 39);
    const char name[8] = {'O', 'U', 'T', ' ', ' ', ' ', ' ', ' '};
    load_fn<services::fileref_clear_fn>(table39, 8 * services::fileref_clear.entry)(name,
                                                                                    &other_pool);
    ASSERT_EQ(host_.memory_errors().size(), 1u);
    EXPECT_NE(host_.memory_errors()[0].find("pool"), std::string::npos);
}

TEST(HostLifetime, OneHostAtATimeAndBlocksLeftAreReclaimed) {
    {
        standin::Host host;
        EXPECT_EQ(standin::active_host(), &host);
        EXPECT_THROW(standin::Host second, std::logic_error);
        host_vector = host.vector();
        EXPECT_NE(host_alloc(host.call_memory_table(), 32, layout::call_alloc_flags), nullptr);
        // Cleared while the host still lives, so the global does not outlast the object it points
        // into. The 32-byte block is left unfreed on purpose: the destructor has to reclaim it.
        host_vector = nullptr;
    }  // the leak checker of the sanitized build sees whether the block went back
    EXPECT_EQ(standin::active_host(), nullptr);
}

}  // namespace
