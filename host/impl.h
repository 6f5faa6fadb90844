// The stand-in's private state, shared by the files that implement its services.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/host_layout.h"
#include "engine/host_services.h"
#include "host/host.h"
#include "host/open_directory.h"
#include "host/output_file.h"

namespace standin {

namespace layout = wk3::layout;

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

// The bytes gathered for the next write to a file, appended a record at a
// time: a copy and a count, none of a vector's bookkeeping per call.
class WriteBuffer {
public:
    void append(const void* bytes, std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        char* to = data_.get() + size_;
        const char* from = static_cast<const char*>(bytes);
        // A record of up to 32 bytes (a number's is 18) in two copies of a
        // fixed size, which need no call.
        if (n >= 16 && n <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n > 0) {
            std::memcpy(to, from, n);
        }
        size_ += n;
    }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

private:
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// An output file: the handle the engine holds and the temporary file beside
// the target that becomes the target only on a complete, clean close.
struct OpenFile {
    // Not the first member: the handle and the private data (this object)
    // must differ, or a write through the wrong table would go unnoticed.
    std::array<unsigned char, 24> operations{};
    std::array<unsigned char, 8> own_table{};
    std::array<unsigned char, 24> handle{};
    std::unique_ptr<OutputFile> output;  // null once discarded
    std::filesystem::path target;
    WriteBuffer buffer;
    bool failed = false;
    bool prepared = false;
    bool completed = false;
    bool out_of_order = false;
    std::string error;  // what the system said when a write or flush failed
};

struct PendingFault {
    std::uint64_t call_number;  // absolute, 1-based, per service
    std::int32_t status;
};

struct Host::Impl {
    // Records the engine reads through the vector.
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

    MemoryTable call_memory;
    MemoryTable wide_memory;

    std::map<std::string, std::string> options;                    // upper-cased name -> value
    std::map<std::string, std::unique_ptr<std::string>> filerefs;  // upper-cased name -> path
    int next_fileref = 1;
    std::optional<MessageArg> last_message_arg;
    // The file and the system's reason behind the last failed file operation,
    // for the message of its status.
    std::string io_detail;

    std::vector<std::unique_ptr<OpenFile>> files;
    std::map<void*, OpenDirectory> dirs;  // by the handle the engine holds
    bool own_write_table = false;
    std::int32_t scratch_size = 4096;
    bool refuse_empty_allocations = false;
    std::size_t info_fill = layout::info_record::size;
    bool record_write_bytes = true;
    bool sync_output = true;
    TemporaryKind temporary_kind = TemporaryKind::unnamed_where_possible;
    bool hold_finished = false;
    std::vector<std::unique_ptr<OutputFile>> held;  // finished, not yet in place

    bool record_calls = false;
    std::vector<Call> calls;                       // while record_calls is on
    std::array<int, service_count> call_counts{};  // since the last clear_calls
    std::array<std::uint64_t, service_count> call_numbers{};
    std::vector<std::pair<Service, PendingFault>> faults;
    std::vector<std::string> errors;
    int entry_flag = -1;  // of the call now in progress

    // Counts the call of s and returns the injected status due for it, or 0.
    // Inline, as every host write of a long run passes here.
    std::int32_t next_call(Service s) {
        const int table = service_table(s);
        entry_flag = table < 0 ? -1 : usage_flags[static_cast<std::size_t>(table)];
        const std::uint64_t number = ++call_numbers[static_cast<int>(s)];
        return faults.empty() ? 0 : due_fault(s, number);
    }
    std::int32_t due_fault(Service s, std::uint64_t number);
    // Counts the call; keeps it only when calls are recorded.
    void record(Service s, std::string text, std::int64_t number, std::int64_t result,
                std::string text2 = {});
    void count(Service s) {
        ++call_counts[static_cast<int>(s)];
        entry_flag = -1;
    }
    void misuse(std::string sentence);
    bool check_pool(const void* pool, const char* service);

    void build_vector();
    void free_all_blocks();
    OpenFile* file_of_handle(const void* handle);
    OpenFile* file_of_private(const void* private_data);
    void discard(OpenFile& file);
    void erase(OpenFile* file);
};

// The state of the active host; a service called without one is a fatal fault.
extern Host::Impl* active_state;
[[noreturn]] void no_active_host();
// Inline, as every host write of a long run asks for it.
inline Host::Impl& active_impl() {
    if (active_state == nullptr) no_active_host();
    return *active_state;
}

// Shared text helpers.
using common::upper;
using common::without_quotes;
std::string fileref_name_of(const char* fileref8);
std::string resolve_path(const std::string& text);

// Service entries, installed by host.cpp.
void* memory_alloc(void* table, std::uint64_t size, std::uint32_t flags);
void memory_free(void* table, void* block, std::uint64_t size, std::uint32_t flags);
std::int32_t option_get(const char* name, std::int32_t name_length, char* value,
                        std::int32_t value_size, std::int32_t* value_length);
void upcase(char* text, std::int32_t length);
std::int32_t text_equal(const char* a, const char* b, std::int32_t length);
void message_arg(std::int32_t index, const char* text, std::int32_t length);
std::int32_t fileref_assign(char* fileref, void* pool, std::int32_t reserved1, const char* text,
                            std::int32_t length, std::int32_t reserved2);
std::int32_t fileref_clear(const char* fileref, void* pool);
std::int32_t fileref_check(const char* name, void* pool);
std::int32_t fileref_info(void* handle, const char* fileref, void* pool, std::int32_t selector,
                          std::int32_t reserved, void* info);
std::int32_t fileref_probe(const char* fileref, void* pool);
std::int32_t dir_open(void** dir, const char* fileref, void* pool);
std::int32_t dir_close(void* dir);
std::int32_t path_split(const char* path, std::int32_t length, char* dir, std::int32_t* dir_length,
                        char* member, std::int32_t* member_length, char* extension,
                        std::int32_t* extension_length);
std::int32_t path_build(const char* dir, std::int32_t dir_length, const char* member,
                        std::int32_t member_length, const char* extension,
                        std::int32_t extension_length, char** result, std::int32_t* result_length,
                        void* pool);
std::int32_t file_open(void** handle, const char* fileref, void* pool, const void* options);
std::int32_t file_close(void* handle);

}  // namespace standin
