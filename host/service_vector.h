// The records the engine reads through the service vector: the vector, the
// numbered service tables, their usage flags, the main object with its pool,
// the upper-case table and the locale with its character set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/host_layout.h"
#include "engine/host_services.h"
#include "host/host.h"

namespace standin {

namespace layout = wk3::layout;

// The numbered table a service lives in, or -1.
constexpr int service_table(Service s) {
    namespace sv = wk3::services;
    switch (s) {
        case Service::file_open: return static_cast<int>(sv::file_open.table);
        case Service::file_close: return static_cast<int>(sv::file_close.table);
        case Service::fileref_assign: return static_cast<int>(sv::fileref_assign.table);
        case Service::fileref_clear: return static_cast<int>(sv::fileref_clear.table);
        case Service::fileref_check: return static_cast<int>(sv::fileref_check.table);
        case Service::fileref_info: return static_cast<int>(sv::fileref_info.table);
        case Service::fileref_probe: return static_cast<int>(sv::fileref_probe.table);
        case Service::dir_open: return static_cast<int>(sv::dir_open.table);
        case Service::dir_close: return static_cast<int>(sv::dir_close.table);
        case Service::option_get: return static_cast<int>(sv::option_get.table);
        case Service::upcase: return static_cast<int>(sv::upcase.table);
        case Service::message_arg: return static_cast<int>(sv::message_arg.table);
        case Service::path_split: return static_cast<int>(sv::path_split.table);
        case Service::path_build: return static_cast<int>(sv::path_build.table);
        case Service::text_equal: return static_cast<int>(sv::text_equal.table);
        default: return -1;
    }
}

struct ServiceVector {
    std::array<unsigned char, layout::vector::size> vector{};
    std::array<unsigned char, 8u * wk3::services::table_count> tables{};
    using Table = std::vector<unsigned char>;
    Table table0 = Table(8u * wk3::services::table0_entries);
    Table table1 = Table(8u * wk3::services::table1_entries);
    Table table39 = Table(8u * wk3::services::table39_entries);
    std::array<unsigned char, wk3::services::table_count> usage_flags{};
    std::array<unsigned char, layout::main_object::size> main_object{};
    std::array<unsigned char, 16> pool{};  // its address is the only valid pool
    std::array<unsigned char, 256> upcase_table{};
    std::array<unsigned char, layout::locale_object::size> locale{};
    std::array<unsigned char, layout::charset::size> charset{};

    // Fills the records and installs every service entry; wide_memory is the
    // host-wide memory table the vector points at.
    void build(void* wide_memory);

    // The usage flag of s's table as it stands, or -1 for a service in no
    // numbered table. Inline, so that a write's -1 costs nothing.
    int flag_of(Service s) const {
        const int table = service_table(s);
        return table < 0 ? -1 : usage_flags[static_cast<std::size_t>(table)];
    }
};

}  // namespace standin
