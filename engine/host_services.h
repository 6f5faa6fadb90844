// The host services: where each lives (table, entry) and how it is called.
// The engine calls through these types and the host stand-in fills its tables
// with them, so a signature cannot drift between the two sides.
#pragma once

#include <cstdint>

namespace wk3::services {

struct service_slot {
    unsigned table;
    unsigned entry;
};

// Memory tables (not numbered service tables: no usage flag).
using alloc_fn = void* (*)(void* table, std::uint64_t size, std::uint32_t flags);
using free_fn = void (*)(void* table, void* block, std::uint64_t size, std::uint32_t flags);

using file_open_fn = std::int32_t (*)(void** handle, const char* fileref, void* pool,
                                      const void* options);
using file_close_fn = std::int32_t (*)(void* handle);
using fileref_assign_fn = std::int32_t (*)(char* fileref, void* pool, std::int32_t reserved1,
                                           const char* text, std::int32_t length,
                                           std::int32_t reserved2);
using fileref_clear_fn = std::int32_t (*)(const char* fileref, void* pool);
using fileref_check_fn = std::int32_t (*)(const char* name, void* pool);
using fileref_info_fn = std::int32_t (*)(void* handle, const char* fileref, void* pool,
                                         std::int32_t selector, std::int32_t reserved, void* info);
using fileref_probe_fn = std::int32_t (*)(const char* fileref, void* pool);
using dir_open_fn = std::int32_t (*)(void** dir, const char* fileref, void* pool);
using dir_close_fn = std::int32_t (*)(void* dir);
using option_get_fn = std::int32_t (*)(const char* name, std::int32_t name_length, char* value,
                                       std::int32_t value_size, std::int32_t* value_length);
using upcase_fn = void (*)(char* text, std::int32_t length);
using message_arg_fn = void (*)(std::int32_t index, const char* text, std::int32_t length);
using path_split_fn = std::int32_t (*)(const char* path, std::int32_t length, char* dir,
                                       std::int32_t* dir_length, char* member,
                                       std::int32_t* member_length, char* extension,
                                       std::int32_t* extension_length);
using path_build_fn = std::int32_t (*)(const char* dir, std::int32_t dir_length, const char* member,
                                       std::int32_t member_length, const char* extension,
                                       std::int32_t extension_length, char** result,
                                       std::int32_t* result_length, void* pool);
// What path_build returns when it cannot join the path; any other result is
// success.
constexpr std::int32_t path_build_failure = -1;
using text_equal_fn = std::int32_t (*)(const char* a, const char* b, std::int32_t length);

// Reached through the output handle, not through a numbered table.
using file_write_fn = std::int32_t (*)(void* target, const void* bytes, std::int64_t count,
                                       std::int32_t mode);
using file_end_fn = std::int32_t (*)(void* private_data, void* scratch);

constexpr service_slot file_open{39, 207};
constexpr service_slot file_close{39, 210};
constexpr service_slot fileref_assign{39, 197};
constexpr service_slot fileref_clear{39, 198};
constexpr service_slot fileref_check{39, 199};
constexpr service_slot fileref_info{39, 204};
constexpr service_slot fileref_probe{39, 200};
constexpr service_slot dir_open{39, 215};
constexpr service_slot dir_close{39, 211};
constexpr service_slot option_get{0, 316};
constexpr service_slot upcase{0, 331};
constexpr service_slot message_arg{0, 144};
constexpr service_slot path_split{1, 73};
constexpr service_slot path_build{1, 75};
constexpr service_slot text_equal{1, 44};

// What the host sees of the engine: the two exports, the registration routine
// named in the module descriptor, and the three methods it registers.
using mcn_main_fn = const void* (*)(const void* vector, void* unused);
using hbvercn1_fn = std::int32_t (*)(void* destination);
using install_fn = std::int32_t (*)(void* unused, void* engine_record);
using method_fn = std::int32_t (*)(void* context);

// Sizes of the tables the host must provide so every entry above exists.
constexpr unsigned table_count = 40;
constexpr unsigned table0_entries = 332;
constexpr unsigned table1_entries = 76;
constexpr unsigned table39_entries = 216;

}  // namespace wk3::services
