// Calls into the host. Every service goes through host_call, which marks the
// table in the host's usage flags before it calls the entry.
#pragma once

#include <cstdint>

#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"

namespace wk3 {

// The host service vector, saved by mcn_main for the life of the process.
extern const void* host_vector;

// Finds the service in two steps, table then entry, each slot being an 8-byte pointer. For
// file_open, {39, 207}, it sets usage byte 39, reads the table's address at offset 312 and the
// function's at offset 1656 of that table. Fn has to be the type declared for the same slot,
// because load_fn reinterprets the raw address and no compiler check ties the two together.
// mcn_main must have stored the vector first.
template <typename Fn, typename... Args>
inline auto host_call(services::service_slot s, Args... args) {
    const void* vector = host_vector;
    store_u8(load_ptr(vector, layout::vector::usage_flags), s.table, 1);
    const void* table = load_ptr(load_ptr(vector, layout::vector::tables), 8u * s.table);
    return load_fn<Fn>(table, 8u * s.entry)(args...);
}

// Looked up anew on each call, so a service gets the pool that is current at that moment.
inline void* host_pool() {
    return load_ptr(load_ptr(host_vector, layout::vector::main_object), layout::main_object::pool);
}

// A locale object without a charset gives false, and the null test keeps the load from going
// through a null pointer.
inline bool host_dbcs() {
    const void* locale = load_ptr(host_vector, layout::vector::locale_object);
    const void* charset = load_ptr(locale, layout::locale_object::charset);
    return charset != nullptr && load_u8(charset, layout::charset::dbcs) != 0;
}

// Tells a missing charset apart from one whose dbcs byte is 0; host_dbcs returns false for both.
inline bool host_has_charset() {
    return load_ptr(load_ptr(host_vector, layout::vector::locale_object),
                    layout::locale_object::charset) != nullptr;
}

// Returns the host's own 256-byte table, not a copy; index it with an unsigned char, as a negative
// char would reach before its start.
inline const unsigned char* host_upcase_table() {
    return load_ptr<const unsigned char>(host_vector, layout::vector::upcase_table);
}

// Memory tables: the per-call one of a context, and the host-wide one.
inline void* host_alloc(void* table, std::uint64_t size, std::uint32_t flags) {
    return load_fn<services::alloc_fn>(table, layout::memory_table::alloc)(table, size, flags);
}
inline void host_free(void* table, void* block, std::uint64_t size, std::uint32_t flags) {
    load_fn<services::free_fn>(table, layout::memory_table::free)(table, block, size, flags);
}
inline void* host_wide_memory() { return load_ptr(host_vector, layout::vector::wide_memory); }
inline void* host_wide_alloc(std::uint64_t size) {
    return host_alloc(host_wide_memory(), size, layout::wide_alloc_flags);
}
// Passes 0 for the size, so the caller need not remember it, and uses the flags that belong to
// wide memory, not the per-call ones.
inline void host_wide_free(void* block) {
    host_free(host_wide_memory(), block, 0, layout::wide_free_flags);
}

[[nodiscard]] inline std::int32_t host_file_open(void** handle, const char* fileref,
                                                 const void* options) {
    return host_call<services::file_open_fn>(services::file_open, handle, fileref, host_pool(),
                                             options);
}
[[nodiscard]] inline std::int32_t host_file_close(void* handle) {
    return host_call<services::file_close_fn>(services::file_close, handle);
}
// The fileref is writable here, unlike in the other fileref calls, so it must be a real buffer and
// not a literal. The two zeros fill the reserved parameters.
[[nodiscard]] inline std::int32_t host_fileref_assign(char* fileref, const char* text,
                                                      std::int32_t length) {
    return host_call<services::fileref_assign_fn>(services::fileref_assign, fileref, host_pool(), 0,
                                                  text, length, 0);
}
[[nodiscard]] inline std::int32_t host_fileref_clear(const char* fileref) {
    return host_call<services::fileref_clear_fn>(services::fileref_clear, fileref, host_pool());
}
[[nodiscard]] inline std::int32_t host_fileref_check(const char* name) {
    return host_call<services::fileref_check_fn>(services::fileref_check, name, host_pool());
}
// The host decides how much of info it fills, so lend it info_record::lent_size zeroed bytes,
// 1024, and not just the 64 that the named fields span.
[[nodiscard]] inline std::int32_t host_fileref_info(void* handle, const char* fileref,
                                                    std::int32_t selector, void* info) {
    return host_call<services::fileref_info_fn>(services::fileref_info, handle, fileref,
                                                host_pool(), selector, 0, info);
}
[[nodiscard]] inline std::int32_t host_fileref_probe(const char* fileref) {
    return host_call<services::fileref_probe_fn>(services::fileref_probe, fileref, host_pool());
}
[[nodiscard]] inline std::int32_t host_dir_open(void** dir, const char* fileref) {
    return host_call<services::dir_open_fn>(services::dir_open, dir, fileref, host_pool());
}
[[nodiscard]] inline std::int32_t host_dir_close(void* dir) {
    return host_call<services::dir_close_fn>(services::dir_close, dir);
}
[[nodiscard]] inline std::int32_t host_option_get(const char* name, std::int32_t name_length,
                                                  char* value, std::int32_t value_size,
                                                  std::int32_t* value_length) {
    return host_call<services::option_get_fn>(services::option_get, name, name_length, value,
                                              value_size, value_length);
}
inline void host_upcase(char* text, std::int32_t length) {
    host_call<services::upcase_fn>(services::upcase, text, length);
}
// The index is fixed at 1, so two calls in a row address the same message argument.
inline void host_message_arg(const char* text, std::int32_t length) {
    host_call<services::message_arg_fn>(services::message_arg, 1, text, length);
}
// The three lengths go by address: split_path sets them to the buffer capacities before the call.
[[nodiscard]] inline std::int32_t host_path_split(const char* path, std::int32_t length, char* dir,
                                                  std::int32_t* dir_length, char* member,
                                                  std::int32_t* member_length, char* extension,
                                                  std::int32_t* extension_length) {
    return host_call<services::path_split_fn>(services::path_split, path, length, dir, dir_length,
                                              member, member_length, extension, extension_length);
}
// result is passed by address because the host may replace the pointer, so keep the allocated
// buffer's address apart for freeing. Failure is path_build_failure, -1, and any other value is
// success, so do not test for 0.
[[nodiscard]] inline std::int32_t host_path_build(const char* dir, std::int32_t dir_length,
                                                  const char* member, std::int32_t member_length,
                                                  const char* extension,
                                                  std::int32_t extension_length, char** result,
                                                  std::int32_t* result_length) {
    return host_call<services::path_build_fn>(services::path_build, dir, dir_length, member,
                                              member_length, extension, extension_length, result,
                                              result_length, host_pool());
}
[[nodiscard]] inline std::int32_t host_text_equal(const char* a, const char* b,
                                                  std::int32_t length) {
    return host_call<services::text_equal_fn>(services::text_equal, a, b, length);
}

}  // namespace wk3
