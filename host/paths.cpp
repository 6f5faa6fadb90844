// Splitting a path into directory, member and extension, and joining them again.
#include "host/paths.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/text.h"
#include "engine/host_services.h"
#include "host/impl.h"

namespace standin {

using common::without_quotes;

namespace {

constexpr std::size_t build_capacity = 260;  // the engine's build buffer

struct Parts {
    std::string dir, member, extension;
};

// The last slash ends the directory, and the last dot after it ends the member; neither separator
// is kept. "/a/b.c/d.e.wk3" gives "/a/b.c", "d.e" and "wk3", while a text with no slash leaves dir
// empty.
Parts split(const std::string& quoted) {
    const std::string text = without_quotes(quoted);
    Parts parts;
    std::string last = text;
    const auto slash = text.rfind('/');
    if (slash != std::string::npos) {
        parts.dir = text.substr(0, slash);
        // The root, of the file system or of a drive, keeps its slash.
        if (parts.dir.empty() || parts.dir.back() == ':') parts.dir += '/';
        last = text.substr(slash + 1);
    }
    // Searched in the last component alone, so a dot in a directory name starts no extension. A
    // leading dot belongs to the member: ".profile" is all member, while "a." gives "a" and an
    // empty extension.
    const auto dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        parts.member = last;
    } else {
        parts.member = last.substr(0, dot);
        parts.extension = last.substr(dot + 1);
    }
    return parts;
}

// Strictly less, to leave a byte for the terminating NUL: a capacity of 8 takes 7 characters. The
// sign is tested first because the cast would turn a negative capacity into a huge one.
bool fits(const std::string& s, const std::int32_t* capacity) {
    return *capacity > 0 && s.size() < static_cast<std::size_t>(*capacity);
}

// Writes s.size() + 1 bytes unchecked, so fits() must have held. *length comes in as the capacity
// and goes out as the length without the NUL.
void put(const std::string& s, char* buffer, std::int32_t* length) {
    std::memcpy(buffer, s.data(), s.size());
    buffer[s.size()] = '\0';
    *length = static_cast<std::int32_t>(s.size());
}

void empty(char* buffer, std::int32_t* length) {
    if (*length > 0) buffer[0] = '\0';
    *length = 0;
}

std::string text_of(const char* p, std::int32_t n) {
    return n > 0 && p != nullptr ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::int32_t path_split(const char* path, std::int32_t length, char* dir, std::int32_t* dir_length,
                        char* member, std::int32_t* member_length, char* extension,
                        std::int32_t* extension_length) {
    Host::Impl& h = active_impl();
    // Copied before the buffers are written, so the call record keeps the path as it was given.
    const std::string text = text_of(path, length);
    std::int32_t status = h.next_call(Service::path_split);
    const Parts parts = split(text);
    // All three parts are checked before one is written, so the caller gets either the whole split
    // or three empty strings. A status already set by next_call is kept.
    if (status == 0 && !(fits(parts.dir, dir_length) && fits(parts.member, member_length) &&
                         fits(parts.extension, extension_length)))
        status = status_too_long;
    if (status == 0) {
        put(parts.dir, dir, dir_length);
        put(parts.member, member, member_length);
        put(parts.extension, extension, extension_length);
    } else {
        empty(dir, dir_length);
        empty(member, member_length);
        empty(extension, extension_length);
    }
    h.calls.record(Service::path_split, text, length, status);
    return status;
}

std::int32_t path_build(const char* dir, std::int32_t dir_length, const char* member,
                        std::int32_t member_length, const char* extension,
                        std::int32_t extension_length, char** result, std::int32_t* result_length,
                        void* pool) {
    Host::Impl& h = active_impl();
    std::int32_t status = h.next_call(Service::path_build);
    if (status == 0 && !h.check_pool(pool, "host_path_build")) status = status_bad_pool;
    std::string joined = text_of(dir, dir_length);
    // "out" and "a" join as "out/a", "/" and "a" as "/a"; an empty directory adds no slash, which
    // would make the name absolute.
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += text_of(member, member_length);
    if (extension_length > 0) joined += '.' + text_of(extension, extension_length);
    // The first failure decides the status, since each check runs only while it is still 0. On
    // failure neither *result nor *result_length is written, unlike in path_split, which empties
    // its outputs.
    if (status == 0 && (result == nullptr || *result == nullptr)) {
        h.calls.misuse("host_path_build was given no buffer to build into");
        status = wk3::services::path_build_failure;
    }
    // The NUL needs a byte of the buffer too, so 259 characters is the longest path that passes.
    if (status == 0 && joined.size() >= build_capacity) status = wk3::services::path_build_failure;
    if (status == 0) {
        std::memcpy(*result, joined.data(), joined.size());
        (*result)[joined.size()] = '\0';
        *result_length = static_cast<std::int32_t>(joined.size());
    }
    h.calls.record(Service::path_build, joined, static_cast<std::int64_t>(joined.size()), status);
    return status;
}

}  // namespace standin
