// wk3_assign: turns the host's output name into a resolved path with the
// extension WK3, stores it in the control block and the host's record, and
// has the host assign the output fileref for it.
#include <cstring>

#include "destination/control_block.h"
#include "destination/path_parts.h"
#include "engine/call_records.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "engine/text/fixed_width.h"

namespace wk3 {

namespace {

constexpr std::int32_t name_width = static_cast<std::int32_t>(layout::name_record::width);
// Padded to the extension buffer's size: the comparison may read that far.
constexpr char default_extension[extension_capacity] = "WK3";
constexpr std::int32_t default_extension_length = 3;
constexpr char quote = '"';
constexpr char apostrophe = '\'';

// Working storage of one call; nothing of it outlives the call.
struct resolution {
    void* context;
    wk3_ctl* block;
    char* host_name;  // the 256-byte text of the physical-name record
    char path[path_capacity];
    path_parts parts;
    char saved_fileref[8];  // the user's fileref, later the directory's temporary one
    bool user_fileref;
    alignas(8) unsigned char info[layout::info_record::lent_size];
};

bool blank_or_nul(char c) { return (static_cast<unsigned char>(c) & 0xDF) == 0; }
bool is_quote(char c) { return c == quote || c == apostrophe; }

// A fileref the engine made for itself goes with the block that names it; a
// user's fileref is the user's to end.
[[nodiscard]] std::int32_t release(resolution& r, std::int32_t status) {
    if (r.block->fileref_made && !fileref_empty(r.block->fileref)) {
        // The refusal is what the caller hears of; this deassignment is tidying.
        (void)wk3_ctl_deassign(r.block);
    }
    wk3_ctl_release(r.context);
    return status;
}

std::int32_t block_name_length(const wk3_ctl* block) {
    if (block->name_length < 0) return 0;
    return block->name_length > ctl_name_width ? ctl_name_width : block->name_length;
}

const char* info_path(const resolution& r) {
    return load_ptr<const char>(r.info, layout::info_record::path);
}
std::int32_t info_path_length(const resolution& r) {
    return load_i32(r.info, layout::info_record::path_length);
}
// A longer path would have to be cut, and the output would go to a file
// other than the one named.
bool info_path_fits(const resolution& r) {
    const std::int32_t length = info_path_length(r);
    return length >= 0 && length < path_capacity;
}

void set_path(resolution& r, const char* text, std::int32_t length) {
    std::memset(r.path, 0, sizeof r.path);
    std::memcpy(r.path, text, static_cast<std::size_t>(length));
}

// Justifies the host's name and refuses empty names and wildcards; a block
// holding a fileref for another name takes the new name instead.
[[nodiscard]] std::int32_t take_host_name(resolution& r) {
    std::int32_t length = 0;
    std::int32_t offset = 0;
    wk3_justify(r.host_name, name_width, 'l', &length, &offset);
    if (blank_or_nul(r.host_name[0])) return release(r, status::bad_name);
    if (length < name_width) r.host_name[length] = '\0';
    if (wk3_findany(r.host_name, length, "*?", 2, 0) != 0) return release(r, status::wildcard);

    wk3_ctl* block = r.block;
    if (!fileref_empty(block->fileref) &&
        wk3_blankcmp(block->name, static_cast<std::uint64_t>(block_name_length(block)), r.host_name,
                     static_cast<std::uint64_t>(length)) != 0) {
        // The engine's own fileref for the old name would otherwise outlive
        // every reference to it; a user's stays the user's.
        if (block->fileref_made) {
            // The new name's resolution is what the call reports on.
            (void)wk3_ctl_deassign(block);
        }
        std::memset(block->name, ' ', sizeof block->name);
        std::memcpy(block->name, r.host_name, static_cast<std::size_t>(length));
        block->name_length = length;
        std::memset(block->fileref, 0, sizeof block->fileref);
        block->fileref_made = false;
    }
    return status::ok;
}

// The name is a fileref the user assigned: its path becomes the name.
[[nodiscard]] std::int32_t resolve_user_fileref(resolution& r) {
    wk3_ctl* block = r.block;
    r.user_fileref = true;
    std::memcpy(r.saved_fileref, block->name, sizeof r.saved_fileref);
    if (std::int32_t s = host_fileref_info(block->output_handle, block->name,
                                           layout::info_user_fileref, r.info)) {
        return release(r, s);
    }
    if (!info_path_fits(r)) return release(r, status::bad_name);

    const std::int32_t length = info_path_length(r);
    // The name field holds 256 bytes; a longer path is refused once stored.
    const std::int32_t kept = length > ctl_name_width ? ctl_name_width : length;
    block->name_length = kept;
    std::memset(block->name, 0, sizeof block->name);
    std::memcpy(block->name, info_path(r), static_cast<std::size_t>(kept));
    set_path(r, info_path(r), length);
    split_path(r.path, r.parts);
    const char first = r.parts.member[0];
    if (first == ' ' || is_quote(first)) return release(r, status::bad_name);
    return status::ok;
}

// An ordinary name: a temporary fileref tells the path the host makes of it.
[[nodiscard]] std::int32_t resolve_ordinary_name(resolution& r) {
    wk3_ctl* block = r.block;
    std::memset(r.path, 0, sizeof r.path);
    std::memset(block->fileref, 0, sizeof block->fileref);
    if (std::int32_t s =
            host_fileref_assign(block->fileref, block->name, block_name_length(block))) {
        return release(r, s);
    }
    block->fileref_made = true;
    std::memset(r.path, 0, sizeof r.path);
    if (std::int32_t s = host_fileref_info(block->output_handle, block->fileref,
                                           layout::info_engine_fileref, r.info)) {
        return release(r, s);
    }
    const bool fits = info_path_fits(r);
    if (fits) std::memcpy(r.path, info_path(r), static_cast<std::size_t>(info_path_length(r)));
    // Only the path was wanted of it; whether the host ends it is not examined.
    (void)host_fileref_clear(block->fileref);
    std::memset(block->fileref, 0, sizeof block->fileref);
    block->fileref_made = false;
    if (!fits) return release(r, status::bad_name);
    return status::ok;
}

// Accepts the extension WK3 as written, adds it to an ordinary name that has
// none, and refuses any other.
[[nodiscard]] std::int32_t settle_extension(resolution& r) {
    path_parts& parts = r.parts;
    if (parts.extension_length != 0) {
        std::int32_t length = parts.extension_length > default_extension_length
                                  ? parts.extension_length
                                  : default_extension_length;
        if (length > extension_capacity) length = extension_capacity;
        if (host_text_equal(parts.extension, default_extension, length) != 0) {
            const std::int32_t s = release(r, status::bad_extension);
            host_message_arg(parts.extension, parts.extension_length + 1);
            return s;
        }
        return status::ok;
    }
    if (r.user_fileref) {
        const std::int32_t s = release(r, status::bad_extension);
        host_message_arg(parts.extension, 1);
        return s;
    }
    std::memcpy(parts.extension, default_extension, sizeof parts.extension);
    parts.extension_length = default_extension_length;
    std::memset(r.path, 0, sizeof r.path);
    const std::int32_t s =
        build_path(parts.dir, parts.dir_length, parts.member, parts.member_length, parts.extension,
                   parts.extension_length, r.path, path_capacity - 1);
    // Without a work buffer the block stays for a retry.
    if (s == status::no_memory) return s;
    if (s != status::ok) return release(r, s);
    return status::ok;
}

// The block's name and the host's record become the resolved path, quoted
// again when the name was quoted.
[[nodiscard]] std::int32_t store_resolved_name(resolution& r) {
    wk3_ctl* block = r.block;
    const char q = block->name[0];
    const bool quoted = is_quote(q);
    const std::int32_t length = text_length(r.path, path_capacity);
    // A path the name field cannot hold whole is refused rather than cut: the
    // cut path would name another file.
    if (length > (quoted ? ctl_name_width - 2 : ctl_name_width)) {
        return release(r, status::bad_name);
    }
    std::memset(block->name, ' ', sizeof block->name);
    if (quoted) {
        block->name[0] = q;
        std::memcpy(block->name + 1, r.path, static_cast<std::size_t>(length));
        block->name[length + 1] = q;
        block->name_length = length + 2;
    } else {
        std::memcpy(block->name, r.path, static_cast<std::size_t>(length));
        block->name_length = length;
    }
    std::memset(r.host_name, ' ', static_cast<std::size_t>(name_width));
    std::memcpy(r.host_name, block->name, static_cast<std::size_t>(block->name_length));
    return status::ok;
}

// The user's fileref serves as the output fileref; otherwise the host names one.
[[nodiscard]] std::int32_t assign_output_fileref(resolution& r) {
    wk3_ctl* block = r.block;
    if (r.user_fileref) {
        std::memcpy(block->fileref, r.saved_fileref, sizeof block->fileref);
        block->fileref_made = false;
        return status::ok;
    }
    std::memset(block->fileref, 0, sizeof block->fileref);
    if (std::int32_t s =
            host_fileref_assign(block->fileref, block->name, block_name_length(block))) {
        return release(r, s);
    }
    block->fileref_made = true;
    return status::ok;
}

// The context's file-name field: member and extension, without directory.
[[nodiscard]] std::int32_t fill_file_name(resolution& r) {
    char* field = reinterpret_cast<char*>(at(r.context, layout::context::file_name));
    std::memset(field, 0, layout::context::file_name_width);
    path_parts& parts = r.parts;
    std::memset(parts.dir, 0, sizeof parts.dir);
    parts.dir_length = 0;
    const std::int32_t s = build_path(parts.dir, 0, parts.member, parts.member_length,
                                      parts.extension, parts.extension_length, field,
                                      static_cast<std::int32_t>(layout::context::file_name_width));
    if (s == status::no_memory) {
        // The block stays, but without the output fileref: a retry must run
        // every step, or it would succeed with an empty file-name field.
        if (r.block->fileref_made) {
            (void)wk3_ctl_deassign(r.block);  // the memory failure is what is reported
        }
        std::memset(r.block->fileref, 0, sizeof r.block->fileref);
        r.block->fileref_made = false;
        return s;
    }
    if (s != status::ok) return release(r, s);
    return status::ok;
}

// The directory of the resolved name must open.
[[nodiscard]] std::int32_t check_directory(resolution& r) {
    wk3_ctl* block = r.block;
    const path_parts& parts = r.parts;
    char* temporary = r.saved_fileref;
    std::memset(temporary, 0, sizeof r.saved_fileref);
    if (std::int32_t s = host_fileref_assign(temporary, parts.dir, parts.dir_length)) {
        return release(r, s);
    }
    void* dir = nullptr;
    if (host_dir_open(&dir, temporary) != status::ok) {
        // The missing directory is the news; these deassignments are not examined.
        (void)host_fileref_clear(temporary);
        (void)wk3_ctl_deassign(block);
        const std::int32_t s = release(r, status::no_directory);
        host_message_arg(parts.dir, parts.dir_length);
        return s;
    }
    // The directory opened, which was all that was asked of either.
    (void)host_fileref_clear(temporary);
    (void)host_dir_close(dir);
    return status::ok;
}

// The whole of the work when the block already carries the fileref for this
// name: the resolved name needs a directory that opens and a file the host
// accepts.
[[nodiscard]] std::int32_t validate_output(resolution& r) {
    wk3_ctl* block = r.block;
    const std::int32_t length = block_name_length(block);
    set_path(r, block->name, length);
    split_path(r.path, r.parts);
    if (r.parts.dir_length == 0 || r.parts.member_length == 0 || r.parts.extension_length == 0) {
        return release(r, status::bad_name);
    }
    if (std::int32_t s = check_directory(r)) return s;
    if (host_fileref_probe(block->fileref) != 0) return status::ok;

    // The working path holds the name with a NUL after it.
    host_message_arg(r.path, length + 1);
    if (!r.user_fileref) {
        if (std::int32_t s = wk3_ctl_deassign(block)) return release(r, s);
    }
    return status::output_refused;
}

[[nodiscard]] std::int32_t resolve_and_store(resolution& r) {
    const bool user = host_fileref_check(r.block->name) == 0;
    if (std::int32_t s = user ? resolve_user_fileref(r) : resolve_ordinary_name(r)) return s;
    split_path(r.path, r.parts);
    if (std::int32_t s = settle_extension(r)) return s;
    if (std::int32_t s = store_resolved_name(r)) return s;
    if (std::int32_t s = assign_output_fileref(r)) return s;
    return fill_file_name(r);
}

}  // namespace

std::int32_t wk3_assign(void* context) noexcept {
    if (std::int32_t s = wk3_ctl_create(context)) return s;
    resolution r{};
    r.context = context;
    r.block = wk3_ctl_of(context);
    r.host_name = ctx_name_text(context);
    if (std::int32_t s = take_host_name(r)) return s;
    r.user_fileref = false;
    if (fileref_empty(r.block->fileref)) {
        if (std::int32_t s = resolve_and_store(r)) return s;
    }
    return validate_output(r);
}

}  // namespace wk3
