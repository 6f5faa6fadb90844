// File references: names for absolute paths, assigned by the user or, as
// "#LN" names, by the host on the engine's request; and directory handles.
#include "host/filerefs.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "common/text.h"
#include "engine/bytes.h"
#include "host/impl.h"

namespace standin {

using common::upper;
using common::without_quotes;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t fileref_width = 8;
constexpr std::size_t check_width = 256;  // the engine hands its whole name field

// NUL counts as a blank, so a field padded with spaces and one padded with zero bytes trim to the
// same name.
bool is_blank(char c) { return c == ' ' || c == '\0'; }

std::string trim(std::string text) {
    std::size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The text as a user types it: surrounding blanks and one pair of quotes go.
std::string unquote(std::string text) { return without_quotes(trim(std::move(text))); }

// A '#' is refused along with other punctuation, so a user's name can never collide with a "#LN"
// name made by next_engine_name.
bool usable_user_name(const std::string& name) {
    if (name.empty() || name.size() > fileref_width) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

const std::string* path_of(const Filerefs& f, const std::string& name) {
    const auto it = f.paths.find(upper(name));
    return it == f.paths.end() ? nullptr : it->second.get();
}

// Numbers run from 1 to 99999 and then start again at 1, so names still in the map are skipped.
// The five digits make "#LN00001" exactly fileref_width bytes long, which fileref_assign relies on
// when it copies the name. The name is not reserved until the caller stores a path under it.
std::string next_engine_name(Filerefs& f) {
    for (;;) {
        char name[16];
        std::snprintf(name, sizeof name, "#LN%05d", f.next_engine_number);
        f.next_engine_number = f.next_engine_number >= 99999 ? 1 : f.next_engine_number + 1;
        if (f.paths.count(name) == 0) return name;
    }
}

// The named fields are zero until set; a host may write further bytes of its own.
void fill_info(const Filerefs& f, void* info) {
    constexpr unsigned char filler = 0xA5;
    // The filler goes in first and the named fields are then zeroed over it, so only bytes past
    // the record keep the pattern. With an info_fill below the record's size, both writes stop at
    // info_fill.
    std::memset(info, filler, f.info_fill);
    std::memset(info, 0, std::min(f.info_fill, layout::info_record::size));
}

// Normalizing works on the text alone, so the path need not exist and symbolic links are not
// followed: with /w as the working directory, "a/../b.dat" becomes "/w/b.dat". If the working
// directory cannot be had, the text is normalized as it stands.
std::string resolve_path(const std::string& text) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(text), ec);
    if (ec) p = fs::path(text);
    return p.lexically_normal().generic_string();
}

// Why the host would not write at `p`, in the system's words, or "" when it would.
std::string unwritable(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return "Is a directory";
    const fs::path parent = p.parent_path();
    if (!fs::is_directory(parent, ec)) return "its directory " + parent.string() + " is missing";
#ifdef _WIN32
    return {};
#else
    // The parent must be writable even when the target exists, because output is written to a
    // temporary file beside it and then moved into place.
    if (::access(parent.string().c_str(), W_OK) != 0) return std::strerror(errno);
    // Replacing a file by rename needs no write permission on the file itself, so a read-only
    // target has to be refused here.
    if (fs::exists(p, ec) && ::access(p.string().c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
#endif
}

}  // namespace

// Reads all eight bytes even past a NUL, so the caller's field must have its full width. "ab"
// followed by six blanks gives "AB", and a null pointer gives an empty name, which no assigned
// fileref has.
std::string fileref_name_of(const char* fileref8) {
    if (fileref8 == nullptr) return {};
    return upper(trim(std::string(fileref8, fileref_width)));
}

std::int32_t Host::assign_fileref(const std::string& name, const std::string& path) {
    const std::string resolved = unquote(path);
    if (!usable_user_name(name)) return status_no_fileref;
    // Trimmed away, or read by the system only up to it, a NUL would make
    // the path name another file.
    if (path.find('\0') != std::string::npos) return status_nul_in_path;
    if (resolved.empty()) return status_empty_path;
    impl_->filerefs.paths[upper(name)] = std::make_unique<std::string>(resolve_path(resolved));
    return 0;
}

bool Host::fileref_assigned(const std::string& name) const {
    return path_of(impl_->filerefs, name) != nullptr;
}

std::optional<std::string> Host::fileref_path(const std::string& name) const {
    const std::string* p = path_of(impl_->filerefs, name);
    if (p == nullptr) return std::nullopt;
    return *p;
}

// Lists the engine's "#LN" names that are still assigned as well as the user's.
std::vector<std::string> Host::assigned_filerefs() const {
    std::vector<std::string> names;
    for (const auto& entry : impl_->filerefs.paths) names.push_back(entry.first);
    return names;
}

std::int32_t fileref_assign(char* fileref, void* pool, std::int32_t, const char* text,
                            std::int32_t length, std::int32_t) {
    Host::Impl& h = active_impl();
    // A negative length is taken as 0, which then ends as status_empty_path.
    const std::string typed(text, static_cast<std::size_t>(std::max(length, 0)));
    // The services here share this pattern: next_call supplies an injected status or 0, the first
    // failure skips the later steps, and the call is recorded whatever the outcome.
    std::int32_t status = h.next_call(Service::fileref_assign);
    if (status == 0 && !h.check_pool(pool, "host_fileref_assign")) status = status_bad_pool;
    const std::string path = unquote(typed);
    if (status == 0 && path.empty()) status = status_empty_path;
    std::string name;
    if (status == 0) {
        name = next_engine_name(h.filerefs);
        h.filerefs.paths[name] = std::make_unique<std::string>(resolve_path(path));
        // Exactly eight bytes are written with no NUL after them, and on a failure the caller's
        // field is left untouched.
        std::memcpy(fileref, name.data(), fileref_width);
    }
    h.calls.record(Service::fileref_assign, typed, length, status, name);
    return status;
}

std::int32_t fileref_clear(const char* fileref, void* pool) {
    Host::Impl& h = active_impl();
    const std::string name = fileref_name_of(fileref);
    std::int32_t status = h.next_call(Service::fileref_clear);
    if (status == 0 && !h.check_pool(pool, "host_fileref_clear")) status = status_bad_pool;
    // The erase is both lookup and removal: a count of 0 means the name was not assigned. It frees
    // the path string, so a pointer that fileref_info gave out for this name ends here.
    if (status == 0 && h.filerefs.paths.erase(name) == 0) status = status_no_fileref;
    h.calls.record(Service::fileref_clear, name, 0, status);
    return status;
}

std::int32_t fileref_check(const char* name_field, void* pool) {
    Host::Impl& h = active_impl();
    std::string text(name_field, check_width);
    text = text.substr(0, text.find('\0'));
    // A fileref name starts at the field's first byte, where the engine takes
    // it from; a name with leading blanks is a path.
    const std::string name = text.substr(0, text.find_last_not_of(' ') + 1);
    std::int32_t status = h.next_call(Service::fileref_check);
    if (status == 0 && !h.check_pool(pool, "host_fileref_check")) status = status_bad_pool;
    // A field of blanks alone arrives as an empty name, because npos + 1 wraps to 0. Ordinary
    // paths come through this service too, so an unknown name is a plain answer and not recorded
    // as misuse.
    if (status == 0 && (name.empty() || name.front() == ' ' || name.size() > fileref_width ||
                        !path_of(h.filerefs, name)))
        status = status_no_fileref;
    h.calls.record(Service::fileref_check, name, 0, status);
    return status;
}

std::int32_t fileref_info(void* handle, const char* fileref, void* pool, std::int32_t selector,
                          std::int32_t, void* info) {
    Host::Impl& h = active_impl();
    const std::string name = fileref_name_of(fileref);
    std::int32_t status = h.next_call(Service::fileref_info);
    if (status == 0 && !h.check_pool(pool, "host_fileref_info")) status = status_bad_pool;
    if (status == 0) {
        // Both selectors get the same answer, since user and engine names share one map. The
        // handle is ignored here, just as the name is ignored for an output handle.
        if (selector == layout::info_user_fileref || selector == layout::info_engine_fileref) {
            const std::string* path = path_of(h.filerefs, name);
            if (path == nullptr) {
                status = status_no_fileref;
            } else {
                fill_info(h.filerefs, info);
                // The record borrows the stored string, so the pointer holds only until the name
                // is assigned again or cleared, or the Host goes. The fields are stored after
                // fill_info, which would overwrite them.
                wk3::store_ptr(info, layout::info_record::path, path->c_str());
                wk3::store_i32(info, layout::info_record::path_length,
                               static_cast<std::int32_t>(path->size()));
            }
        } else if (selector == layout::info_output_handle) {
            if (h.files.of_handle(handle) == nullptr) {
                h.calls.misuse(
                    "host_fileref_info item 32 was asked for a handle the host did not open");
                status = status_bad_handle;
            } else {
                fill_info(h.filerefs, info);
                wk3::store_i32(info, layout::info_record::scratch_size, h.files.scratch_size);
            }
        } else {
            status = status_bad_selector;
        }
    }
    h.calls.record(Service::fileref_info, name, selector, status);
    return status;
}

// Answers 1 for yes and 0 for no instead of a status, so an injected status only turns into a
// refusal and its value is lost. The reason is left in messages.refusal_reason; it stays empty for
// a bad pool or an unknown name.
std::int32_t fileref_probe(const char* fileref, void* pool) {
    Host::Impl& h = active_impl();
    const std::string name = fileref_name_of(fileref);
    const bool fail = h.next_call(Service::fileref_probe) != 0;
    bool accepted = !fail && h.check_pool(pool, "host_fileref_probe");
    const std::string* path = accepted ? path_of(h.filerefs, name) : nullptr;
    h.messages.refusal_reason = fail ? "an injected failure" : "";
    if (path == nullptr) {
        accepted = false;
    } else {
        // An empty reason is what marks the path as writable, so unwritable must return some text
        // for every refusal.
        h.messages.refusal_reason = unwritable(fs::path(*path));
        accepted = h.messages.refusal_reason.empty();
    }
    h.calls.record(Service::fileref_probe, name, 0, accepted ? 1 : 0);
    return accepted ? 1 : 0;
}

std::int32_t dir_open(void** dir, const char* fileref, void* pool) {
    Host::Impl& h = active_impl();
    const std::string name = fileref_name_of(fileref);
    std::int32_t status = h.next_call(Service::dir_open);
    if (status == 0 && !h.check_pool(pool, "host_dir_open")) status = status_bad_pool;
    const std::string* path = status == 0 ? path_of(h.filerefs, name) : nullptr;
    if (status == 0 && path == nullptr) status = status_no_fileref;
    if (status == 0) {
        OpenDirectory d(::opendir(path->c_str()));
        if (d == nullptr) {
            status = status_no_directory;
        } else {
            *dir = d.get();
            // The map takes ownership, keyed by the raw handle the engine will hand back to
            // dir_close. Calling d.get() beside std::move(d) is sound because the move itself
            // happens inside emplace, after both arguments are evaluated.
            h.filerefs.dirs.emplace(d.get(), std::move(d));
        }
    }
    h.calls.record(Service::dir_open, name, 0, status);
    return status;
}

std::int32_t dir_close(void* dir) {
    Host::Impl& h = active_impl();
    std::int32_t status = h.next_call(Service::dir_close);
    // A failed close still gives the directory back.
    if (h.filerefs.dirs.erase(dir) == 0) {
        h.calls.misuse("host_dir_close was called with a handle the host did not open");
        // An injected status wins over status_bad_handle, but the misuse is noted either way.
        if (status == 0) status = status_bad_handle;
    }
    h.calls.record(Service::dir_close, {}, 0, status);
    return status;
}

void Host::set_info_fill(std::size_t bytes) { impl_->filerefs.info_fill = bytes; }

int Host::open_dir_count() const { return static_cast<int>(impl_->filerefs.dirs.size()); }

}  // namespace standin
