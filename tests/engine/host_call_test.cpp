// Every call into host table k marks byte k of the usage flags and reaches
// the entry with the arguments unchanged. A hand-built vector, not the
// stand-in, so nothing stands between the engine's call and what we see.
#include "engine/host_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace wk3;

// Holds the host vector and the records it points to as zeroed member arrays. SetUp links them and
// publishes the vector through the global host_vector. GoogleTest builds a new fixture for each
// test, so tables and flags start clear every time.
class FakeVector : public ::testing::Test {
protected:
    void SetUp() override {
        // Tables other than 0, 1 and 39 stay null, so put may be used for these three only.
        tables_.fill(nullptr);
        tables_[0] = table0_.data();
        tables_[1] = table1_.data();
        tables_[39] = table39_.data();
        store_ptr(vector_.data(), layout::vector::tables, tables_.data());
        store_ptr(vector_.data(), layout::vector::usage_flags, flags_.data());
        store_ptr(vector_.data(), layout::vector::main_object, main_.data());
        store_ptr(main_.data(), layout::main_object::pool, &pool_);
        // The locale object's own charset pointer is left null, which is the state the DBCS test
        // starts from.
        store_ptr(vector_.data(), layout::vector::locale_object, locale_.data());
        host_vector = vector_.data();
    }
    // host_vector outlives the fixture, so it must not keep pointing into the arrays that are
    // about to go.
    void TearDown() override { host_vector = nullptr; }

    template <typename Fn>
    void put(unsigned table, unsigned entry, Fn fn) {
        // Entries are 8 bytes wide, so entry 207 is stored at byte 1656 of its table.
        auto* t = static_cast<void**>(tables_[table]);
        store_fn<Fn>(t, 8u * entry, fn);
    }
    // The usage-flag bytes that are set.
    std::string flags_set() const {
        // Gives index=value pairs in index order, each followed by a blank, such as "39=1 ". One
        // comparison then checks the flag, its value and that no other flag is set.
        std::string out;
        for (unsigned k = 0; k < flags_.size(); ++k)
            if (flags_[k]) out += std::to_string(k) + "=" + std::to_string(flags_[k]) + " ";
        return out;
    }

    std::array<unsigned char, layout::vector::size> vector_{};
    std::array<void*, services::table_count> tables_{};
    std::array<void*, services::table0_entries> table0_{};
    std::array<void*, services::table1_entries> table1_{};
    std::array<void*, services::table39_entries> table39_{};
    std::array<unsigned char, services::table_count> flags_{};
    std::array<unsigned char, layout::main_object::size> main_{};
    std::array<unsigned char, layout::locale_object::size> locale_{};
    std::array<unsigned char, layout::charset::size> charset_{};
    // Only the address of this member matters, as the pool pointer that the wrappers are expected
    // to pass on.
    int pool_ = 0;
};

// Goes through three states: no charset object, an object whose byte is zero, and the byte set.
// The value 2 shows that the test is for nonzero and not for exactly 1.
TEST_F(FakeVector, DbcsNeedsACharsetObjectWithANonzeroByte) {
    EXPECT_FALSE(host_has_charset());
    EXPECT_FALSE(host_dbcs());
    store_ptr(locale_.data(), layout::locale_object::charset, charset_.data());
    EXPECT_TRUE(host_has_charset());
    EXPECT_FALSE(host_dbcs());
    charset_[layout::charset::dbcs] = 2;
    EXPECT_TRUE(host_dbcs());
    EXPECT_EQ(flags_set(), "");  // reading records is no service call
}

// Stubs for any service signature: the right one records its arguments as
// 64-bit words and returns a status to pass up, the wrong one only notes
// that it was reached.
std::vector<std::uint64_t> words_seen;
// Being negative and nonzero, this status also shows that the sign survives the way up and that a
// wrapper does not simply return 0.
constexpr std::int32_t stub_status = -7;
std::int64_t returned = 0;
bool right_reached = false;
bool wrong_reached = false;

// Brings received arguments and expected values to one form. Integers are widened through a signed
// type, so a 32-bit -1 and a 64-bit -1 give the same word; pointers are compared by address.
template <typename T>
std::uint64_t word(T v) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v));
    } else {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    }
}
template <typename R, typename... A>
R right_stub(A... a) {
    right_reached = true;
    // Expansion within braces runs left to right, so the words stand in argument order.
    words_seen = {word(a)...};
    if constexpr (std::is_same_v<R, std::int32_t>)
        return stub_status;
    else
        return R();
}
// Returns a zero value where the service has a result, so a misrouted status call also fails the
// check against stub_status.
template <typename R, typename... A>
R wrong_stub(A...) {
    wrong_reached = true;
    return R();
}
// The parameter is there only to deduce R and A from a function pointer type. Callers pass a null
// Fn{}, which is never called.
template <typename R, typename... A>
constexpr auto right_of(R (*)(A...)) {
    return &right_stub<R, A...>;
}
template <typename R, typename... A>
constexpr auto wrong_of(R (*)(A...)) {
    return &wrong_stub<R, A...>;
}

class ServiceRouting : public FakeVector {
public:
    // Every entry of the three tables holds a stub of the service's own type,
    // so a call that lands on the wrong entry is seen, not undefined.
    template <typename Fn>
    void route(unsigned table, unsigned entry) {
        // sizes and numbers run in parallel: position t gives the entry count and the host number
        // of the same table.
        const unsigned sizes[] = {services::table0_entries, services::table1_entries,
                                  services::table39_entries};
        const unsigned numbers[] = {0, 1, 39};
        for (int t = 0; t < 3; ++t)
            for (unsigned e = 0; e < sizes[t]; ++e) put<Fn>(numbers[t], e, wrong_of(Fn{}));
        // This must follow the filling loop, which would otherwise overwrite the one right stub
        // with a wrong one.
        put<Fn>(table, entry, right_of(Fn{}));
    }
    std::uint64_t pool() const { return word(&pool_); }
};

using Words = std::vector<std::uint64_t>;

// One row for each wrapper. The service name serves only to label failures, while table and entry
// are written as plain numbers and so check the wrapper's own routing independently. The lambdas
// capture nothing, which lets them convert to the plain function pointer in `call`.
struct Route {
    const char* service;
    unsigned table, entry;
    // Routes the service to (table, entry), calls its wrapper (its status in
    // `returned`) and gives the words the host must receive.
    Words (*call)(ServiceRouting&, unsigned, unsigned);
};

// Arguments of the calls below.
void* handle_slot = nullptr;
// Any recognisable address would do, since the stubs never read or write through it. Opening calls
// pass &handle, closing calls pass handle itself, and the two words differ.
void* handle = &handle_slot;
// Exactly eight characters without a terminating NUL, so it must not be used as a C string.
char fileref[8] = {'#', 'L', 'N', '0', '0', '0', '0', '7'};
char text[16] = "text";
char info[64];
std::int32_t len1 = 0, len2 = 0, len3 = 0;
char* built = nullptr;
const char option[] = "SS_MISS";

const Route routes[] = {
    {"host_file_open", 39, 207,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         // The stubs have to be in place before the wrapper is called. The wrapper takes three
         // arguments but the host gets four words, because the pool pointer is inserted third.
         f.route<services::file_open_fn>(t, e);
         returned = host_file_open(&handle, fileref, info);
         return Words{word(&handle), word(fileref), f.pool(), word(info)};
     }},
    {"host_file_close", 39, 210,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::file_close_fn>(t, e);
         returned = host_file_close(handle);
         return Words{word(handle)};
     }},
    {"host_fileref_assign", 39, 197,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::fileref_assign_fn>(t, e);
         returned = host_fileref_assign(fileref, text, 4);
         // Three arguments become six words: the pool follows the fileref, and a literal 0 stands
         // both before the text and after its length.
         return Words{word(fileref), f.pool(), 0, word(text), 4, 0};
     }},
    {"host_fileref_clear", 39, 198,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::fileref_clear_fn>(t, e);
         returned = host_fileref_clear(fileref);
         return Words{word(fileref), f.pool()};
     }},
    {"host_fileref_check", 39, 199,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::fileref_check_fn>(t, e);
         returned = host_fileref_check(text);
         return Words{word(text), f.pool()};
     }},
    {"host_fileref_info", 39, 204,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::fileref_info_fn>(t, e);
         returned = host_fileref_info(handle, fileref, 4095, info);
         // The pool goes after the fileref and a 0 goes between the 4095 and the information
         // record; neither is passed by the caller.
         return Words{word(handle), word(fileref), f.pool(), 4095, 0, word(info)};
     }},
    {"host_fileref_probe", 39, 200,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::fileref_probe_fn>(t, e);
         returned = host_fileref_probe(fileref);
         return Words{word(fileref), f.pool()};
     }},
    {"host_dir_open", 39, 215,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::dir_open_fn>(t, e);
         returned = host_dir_open(&handle, fileref);
         return Words{word(&handle), word(fileref), f.pool()};
     }},
    {"host_dir_close", 39, 211,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::dir_close_fn>(t, e);
         returned = host_dir_close(handle);
         return Words{word(handle)};
     }},
    {"host_option_get", 0, 316,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::option_get_fn>(t, e);
         returned = host_option_get(option, 7, text, 16, &len1);
         return Words{word(option), 7, word(text), 16, word(&len1)};
     }},
    {"host_upcase", 0, 331,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::upcase_fn>(t, e);
         // Nothing is assigned to `returned` here, as the service has no status; the value preset
         // by the loop satisfies the common check.
         host_upcase(text, 9);
         return Words{word(text), 9};
     }},
    {"host_message_arg", 0, 144,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::message_arg_fn>(t, e);
         host_message_arg(text, 5);
         // The leading 1 is added by the wrapper.
         return Words{1, word(text), 5};
     }},
    {"host_path_split", 1, 73,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::path_split_fn>(t, e);
         // Each output gets an address of its own, at info, info + 8 and info + 16, so swapped
         // arguments cannot go unnoticed.
         returned = host_path_split(text, 4, info, &len1, info + 8, &len2, info + 16, &len3);
         return Words{word(text),     4,           word(info),      word(&len1),
                      word(info + 8), word(&len2), word(info + 16), word(&len3)};
     }},
    {"host_path_build", 1, 75,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::path_build_fn>(t, e);
         // The pieces start at text, text + 2 and text + 5 with lengths 1, 2 and 3, so that any
         // exchange changes the words. The pool comes last here, not second as in the fileref
         // calls.
         returned = host_path_build(text, 1, text + 2, 2, text + 5, 3, &built, &len1);
         return Words{word(text),   1,           word(text + 2), 2, word(text + 5), 3,
                      word(&built), word(&len1), f.pool()};
     }},
    {"host_text_equal", 1, 44,
     [](ServiceRouting& f, unsigned t, unsigned e) {
         f.route<services::text_equal_fn>(t, e);
         returned = host_text_equal(text, info, 3);
         return Words{word(text), word(info), 3};
     }},
};

// All routes share one fixture, so the flags, the recorded words and both markers are reset before
// each call. Otherwise a wrapper that reached nothing could pass on what the previous one left
// behind.
TEST_F(ServiceRouting, EachWrapperReachesItsEntryWithTheArgumentsInOrder) {
    for (const Route& r : routes) {
        right_reached = wrong_reached = false;
        words_seen.clear();
        flags_.fill(0);
        returned = stub_status;  // stays so for the services that return nothing
        Words expected = r.call(*this, r.table, r.entry);
        EXPECT_TRUE(right_reached) << r.service;
        EXPECT_FALSE(wrong_reached) << r.service;
        // Comparing whole vectors also catches a missing or surplus argument.
        EXPECT_EQ(words_seen, expected) << r.service;
        EXPECT_EQ(returned, stub_status) << r.service;
        EXPECT_EQ(flags_set(), std::to_string(r.table) + "=1 ") << r.service;
    }
}

// Memory tables are no numbered service tables: the table itself is the first
// argument, and the host-wide one takes fixed flags.
struct MemoryCall {
    std::string entry;
    std::uint64_t table, size, flags;
};
std::vector<MemoryCall> memory_calls;
unsigned char memory_block[16];

// Hands out the same 16-byte block whatever size is asked for; sizes such as 304 are only
// recorded. The block serves as a recognisable address and must not be written to as if it had the
// requested size.
void* record_alloc(void* table, std::uint64_t size, std::uint32_t flags) {
    memory_calls.push_back({"alloc", word(table), size, flags});
    return memory_block;
}
void record_free(void* table, void* block, std::uint64_t size, std::uint32_t flags) {
    // The block is checked here because MemoryCall does not record it.
    EXPECT_EQ(block, memory_block);
    memory_calls.push_back({"free", word(table), size, flags});
}

TEST_F(FakeVector, MemoryTablesGetTheTableSizeAndFlags) {
    // Each table has room for two 8-byte entries, alloc at 0 and free at 8. Both tables hold the
    // same functions, so only the recorded table address tells which one a wrapper used.
    std::array<unsigned char, 16> call_table{}, wide_table{};
    for (auto* t : {call_table.data(), wide_table.data()}) {
        store_fn<services::alloc_fn>(t, layout::memory_table::alloc, &record_alloc);
        store_fn<services::free_fn>(t, layout::memory_table::free, &record_free);
    }
    // The wide wrappers take no table argument and find theirs through the vector.
    store_ptr(vector_.data(), layout::vector::wide_memory, wide_table.data());
    memory_calls.clear();

    EXPECT_EQ(host_alloc(call_table.data(), 304, 8194), memory_block);
    host_free(call_table.data(), memory_block, 304, 0);
    // Only the size is given; the flags 8198 come from the wrapper, as do the size 0 and flags 4
    // of the matching free.
    EXPECT_EQ(host_wide_alloc(260), memory_block);
    host_wide_free(memory_block);

    const std::uint64_t c = word(call_table.data()), w = word(wide_table.data());
    // This has to be an ASSERT, since the loop below indexes four recorded calls.
    ASSERT_EQ(memory_calls.size(), 4u);
    const MemoryCall expected[] = {
        {"alloc", c, 304, 8194}, {"free", c, 304, 0}, {"alloc", w, 260, 8198}, {"free", w, 0, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(memory_calls[i].entry, expected[i].entry) << i;
        EXPECT_EQ(memory_calls[i].table, expected[i].table) << i;
        EXPECT_EQ(memory_calls[i].size, expected[i].size) << i;
        EXPECT_EQ(memory_calls[i].flags, expected[i].flags) << i;
    }
    // Unlike the numbered services, memory calls leave every usage flag clear.
    EXPECT_EQ(flags_set(), "");
}

}  // namespace
