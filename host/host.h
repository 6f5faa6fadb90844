// The host stand-in: a small, real implementation of every service the engine
// calls (memory, options, filerefs, files, paths, messages) over the real file
// system, with fault injection, a count of every call and, when asked, a
// record of every call.
//
// One Host is active at a time (the services are plain functions the engine
// reaches through tables, so they find their state through the active Host).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// The services the engine calls. One of the numbered service tables sits at
// a table and an entry in it, both given once, in engine/host_services.h
// (`service_slot`); the memory tables and the output handle carry entries of
// their own.
enum class Service {
    call_alloc,  // per-call memory table, entry 0
    call_free,   // per-call memory table, entry 1
    wide_alloc,  // host-wide memory table, entry 0
    wide_free,   // host-wide memory table, entry 1
    file_open,
    file_close,
    file_write,         // output handle, either table
    file_end_prepare,   // output handle operation table
    file_end_complete,  // output handle operation table
    fileref_assign,
    fileref_clear,
    fileref_check,
    fileref_info,
    fileref_probe,
    dir_open,
    dir_close,
    option_get,
    upcase,
    message_arg,
    path_split,
    path_build,
    text_equal,
};
constexpr int service_count = static_cast<int>(Service::text_equal) + 1;

const char* service_name(Service s);

// One call into the host, as the host read it.
//   text    the main text argument: fileref name (as the host reads it: trimmed),
//           path or name text, option name, message text, written bytes (file_write)
//   number  a size, length, selector or flags, as listed per service below
//   result  the status returned; for allocations 1 (block) or 0 (null)
// Per service: call_alloc/wide_alloc number = size; call_free/wide_free number = size;
// fileref_assign text = the text to assign, text2 = the new fileref's name;
// fileref_info text = fileref name, number = selector; file_write number = byte count;
// option_get text = option name; message_arg text = the text (length bytes),
// number = length; path_split text = the path; path_build text = the joined result;
// text_equal text, text2 = the two texts (number bytes), number = length;
// file_write text2 = "own" or "operations", the table the write came through.
struct Call {
    Service service;
    std::string text;
    std::string text2;
    std::int64_t number = 0;
    std::int64_t result = 0;
    // The usage flag of the service's table as the call came in; -1 for the
    // memory tables and the output handle, which have no flag.
    int flag_on_entry = -1;
};

struct MemoryUse {
    std::uint64_t blocks = 0;  // outstanding blocks
    std::uint64_t bytes = 0;   // outstanding bytes
    bool operator==(const MemoryUse&) const = default;
};

struct MessageArg {
    std::int32_t index = 0;
    std::string text;  // exactly `length` bytes, NUL included when the engine counted it
    std::int32_t length = 0;
};

// Injected failure status when none is given.
constexpr std::int32_t injected_status = static_cast<std::int32_t>(0x8000cafe);

// The stand-in's own refusals.
constexpr std::int32_t status_no_value = static_cast<std::int32_t>(0x8000c001);  // no such option
// Unknown fileref, or a name that cannot be one.
constexpr std::int32_t status_no_fileref = static_cast<std::int32_t>(0x8000c002);
constexpr std::int32_t status_empty_path = static_cast<std::int32_t>(0x8000c003);  // empty text
constexpr std::int32_t status_open_failed = static_cast<std::int32_t>(0x8000c004);
constexpr std::int32_t status_write_failed = static_cast<std::int32_t>(0x8000c005);
constexpr std::int32_t status_bad_handle = static_cast<std::int32_t>(0x8000c006);  // not open here
// End operations out of order, a write in a mode other than
// wk3::layout::write_mode, no scratch block.
constexpr std::int32_t status_out_of_order = static_cast<std::int32_t>(0x8000c007);
constexpr std::int32_t status_rename_failed = static_cast<std::int32_t>(0x8000c008);
constexpr std::int32_t status_no_directory = static_cast<std::int32_t>(0x8000c009);
constexpr std::int32_t status_too_long = static_cast<std::int32_t>(0x8000c00a);  // split component
constexpr std::int32_t status_bad_pool = static_cast<std::int32_t>(0x8000c00b);
constexpr std::int32_t status_bad_selector = static_cast<std::int32_t>(0x8000c00c);
constexpr std::int32_t status_nul_in_path = static_cast<std::int32_t>(0x8000c00d);
constexpr std::int32_t status_not_equal = 1;  // host_text_equal

class Host {
public:
    Host();
    ~Host();  // discards files still open: nothing is left at their targets
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The service vector to hand to mcn_main.
    void* vector();
    // The per-call memory table to put into a method-call context.
    void* call_memory_table();

    // Host options behind host_option_get; names compared case-insensitively.
    void set_option(const std::string& name, const std::string& value);

    // Character-set object: absent by default (the upper-case table is used).
    void set_charset(bool present, std::uint8_t dbcs_byte = 0);

    // Habits other hosts may have. The scratch size that the information
    // record of an output handle reports (4096 by default); with a size of 0
    // or less the end-of-file operations need no scratch block.
    void set_scratch_size(std::int32_t size);
    // Allocations of 0 bytes come back null (by default they get a block).
    void refuse_empty_allocations(bool on);
    // How many bytes of the information record host_fileref_info fills: its
    // named fields, and a filler pattern in the bytes after them up to this
    // size (by default just the named fields).
    void set_info_fill(std::size_t bytes);

    // User filerefs, assigned by name before a data set. Names are at most 8
    // bytes and compared case-insensitively; the path is resolved against the
    // working directory. Returns 0 or a nonzero status for a bad name.
    std::int32_t assign_fileref(const std::string& name, const std::string& path);
    bool fileref_assigned(const std::string& name) const;
    std::optional<std::string> fileref_path(const std::string& name) const;
    std::vector<std::string> assigned_filerefs() const;  // upper case, sorted

    // Memory accounting per table.
    MemoryUse call_memory_use() const;
    MemoryUse wide_memory_use() const;
    // Misuse seen by the memory tables (unknown block, double free, a size or
    // flags that differ from the table's rules), one sentence each.
    std::vector<std::string> memory_errors() const;
    // Every other misuse of a service (wrong pool, write mode, end-op order,
    // unknown handle) is listed here too, so one empty list means a clean run.

    // Fault injection: the nth call (1-based, counted from now) of the service
    // fails with status, or returns null for an allocation. For fileref_probe a
    // failure is a refusal (0); for fileref_check it is "not a fileref".
    void fail_call(Service s, int nth, std::int32_t status = injected_status);
    void clear_faults();

    // Every call is counted per service. The calls themselves, with their
    // texts and the bytes written, are kept only while recording is on (it is
    // off at first: a long run would keep every record it writes).
    void record_calls(bool on);
    int call_count(Service s) const;  // calls since the last clear_calls
    void clear_calls();
    // The recorded calls; these throw std::logic_error while recording is off.
    const std::vector<Call>& calls() const;
    std::vector<Call> calls_of(Service s) const;
    // The texts of every recorded call of s, joined (e.g. all bytes written).
    std::string read_text_of(Service s) const;
    // false: writes are recorded with their counts only.
    void record_write_bytes(bool on);

    // Usage flags byte for table k, as the engine left it.
    std::uint8_t usage_flag(unsigned table) const;
    void clear_usage_flags();

    // The last message argument the engine handed over, if any.
    std::optional<MessageArg> message_arg() const;
    // The sentence the host prints for a status, using the message argument.
    std::string message(std::int32_t status) const;

    // Output is atomic: data goes to a temporary file beside the target, and
    // host_file_close puts it in the target's place only when both end-of-file
    // operations have completed and no write failed; otherwise the temporary
    // file is removed and the target left as it was.
    // false: the finished file is not forced to the disk before it replaces
    // the target, nor the directory after (faster, not durable).
    void sync_output(bool on);
    // true: temporaries opened from now on have a hidden name from the start,
    // as where the system cannot make a file without one.
    void use_named_temporary(bool on);
    // false: an output opened from now on does not first remove the
    // temporaries killed runs left in its directory (host/stale_temporaries.h),
    // for a caller that swept it once for many outputs.
    void sweep_stale_temporaries(bool on);
    // true: a finished file is not put in its place at its close but held
    // (unnamed where the system can) until commit_held() puts every held file
    // in place together, or the host goes or discard_held() drops them.
    void hold_finished_files(bool on);
    // Every held file in its place and each of `removed` gone, in one step;
    // or false, the reason in error, and nothing changed unless in_place
    // (the directory did not reach the disk). The held files go.
    bool commit_held(const std::vector<std::filesystem::path>& removed, std::string& error,
                     bool& in_place);
    // The one held file to standard output, whole, or false with the reason;
    // it is not put in place.
    bool send_held_to_standard_output(std::string& error);
    void discard_held();
    std::size_t held_count() const;
    // Output handles opened from now on carry a second own table (true) or not.
    void use_own_write_table(bool on);
    // Files still open are discarded (temporary removed, target untouched).
    void discard_open_files();
    int open_file_count() const;
    int open_dir_count() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The active host, or null.
Host* active_host();

}  // namespace standin
