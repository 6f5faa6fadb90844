// Every call into host table k marks byte k of the usage flags and reaches
// the entry with the arguments unchanged. A hand-built vector, not the
// stand-in, so nothing stands between the engine's call and what we see.
#include "engine/host_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace wk3;

struct Seen {
    std::string service;
    const void* a = nullptr;
    const void* b = nullptr;
    const void* pool = nullptr;
    std::int64_t n1 = 0, n2 = 0;
};
Seen seen;

class FakeVector : public ::testing::Test {
protected:
    void SetUp() override {
        seen = {};
        tables_.fill(nullptr);
        tables_[0] = table0_.data();
        tables_[1] = table1_.data();
        tables_[39] = table39_.data();
        store_ptr(vector_.data(), layout::vector::tables, tables_.data());
        store_ptr(vector_.data(), layout::vector::usage_flags, flags_.data());
        store_ptr(vector_.data(), layout::vector::main_object, main_.data());
        store_ptr(main_.data(), layout::main_object::pool, &pool_);
        store_ptr(vector_.data(), layout::vector::locale_object, locale_.data());
        host_vector = vector_.data();
    }
    void TearDown() override { host_vector = nullptr; }

    template <typename Fn>
    void put(unsigned table, unsigned entry, Fn fn) {
        auto* t = static_cast<void**>(tables_[table]);
        store_fn<Fn>(t, 8u * entry, fn);
    }
    // The usage-flag bytes that are set.
    std::string flags_set() const {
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
    int pool_ = 0;
};

TEST_F(FakeVector, TableThirtyNineCallMarksOnlyItsFlagAndPassesArguments) {
    put<services::file_open_fn>(39, 207, [](void** h, const char* f, void* pool, const void* o) {
        seen = {"file_open", h, f, pool, 0, 0};
        seen.n1 = reinterpret_cast<std::intptr_t>(o);
        return std::int32_t{-7};
    });
    void* handle = nullptr;
    const char fileref[8] = {'#', 'L', 'N', '0', '0', '0', '0', '1'};
    const unsigned char options[24] = {};
    EXPECT_EQ(host_file_open(&handle, fileref, options), -7);
    EXPECT_EQ(seen.service, "file_open");
    EXPECT_EQ(seen.a, &handle);
    EXPECT_EQ(seen.b, fileref);
    EXPECT_EQ(seen.pool, &pool_);
    EXPECT_EQ(seen.n1, reinterpret_cast<std::intptr_t>(options));
    EXPECT_EQ(flags_set(), "39=1 ");
}

TEST_F(FakeVector, TableZeroAndOneCallsMarkTheirOwnFlags) {
    put<services::option_get_fn>(0, 316, [](const char* name, std::int32_t len, char* value,
                                            std::int32_t size, std::int32_t* out) {
        seen = {"option_get", name, value, nullptr, len, size};
        *out = 3;
        return std::int32_t{0};
    });
    char value[80];
    std::int32_t length = 0;
    EXPECT_EQ(host_option_get("SS_MISS", 7, value, 80, &length), 0);
    EXPECT_EQ(seen.service, "option_get");
    EXPECT_EQ(std::string(static_cast<const char*>(seen.a), 7), "SS_MISS");
    EXPECT_EQ(seen.b, value);
    EXPECT_EQ(seen.n1, 7);
    EXPECT_EQ(seen.n2, 80);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(flags_set(), "0=1 ");

    put<services::path_build_fn>(1, 75, [](const char* d, std::int32_t dl, const char*,
                                           std::int32_t ml, const char*, std::int32_t el,
                                           char** result, std::int32_t*, void* pool) {
        seen = {"path_build", d, result, pool, dl, ml * 100 + el};
        return std::int32_t{-1};
    });
    char* buffer = nullptr;
    std::int32_t built = 0;
    EXPECT_EQ(host_path_build("dir", 3, "member", 6, "WK3", 3, &buffer, &built), -1);
    EXPECT_EQ(seen.service, "path_build");
    EXPECT_EQ(seen.b, &buffer);
    EXPECT_EQ(seen.pool, &pool_);
    EXPECT_EQ(seen.n1, 3);
    EXPECT_EQ(seen.n2, 603);
    EXPECT_EQ(flags_set(), "0=1 1=1 ");
}

TEST_F(FakeVector, MessageArgumentGoesOutAsIndexOne) {
    put<services::message_arg_fn>(0, 144, [](std::int32_t index, const char* text,
                                             std::int32_t length) {
        seen = {"message_arg", text, nullptr, nullptr, index, length};
    });
    host_message_arg("xls", 4);
    EXPECT_EQ(seen.n1, 1);
    EXPECT_EQ(seen.n2, 4);
    EXPECT_EQ(std::memcmp(seen.a, "xls", 4), 0);
}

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

}  // namespace
