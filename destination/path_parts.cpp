/*
 * Bridges fixed-size path buffers and the host's split and build services. split_path fills a
 * path_parts from one path, and build_path joins such components into a caller's buffer. Both
 * measure text with text_length, where a text lacking a NUL counts as its full capacity.
 */
#include "destination/path_parts.h"

#include <cstring>

#include "engine/host_calls.h"
#include "engine/host_services.h"
#include "engine/status.h"

namespace wk3 {

std::int32_t text_length(const char* text, std::int32_t capacity) {
    if (text == nullptr || capacity <= 0) return 0;
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(capacity));
    if (nul == nullptr) return capacity;
    return static_cast<std::int32_t>(static_cast<const char*>(nul) - text);
}

void split_path(const char* path, path_parts& parts) {
    std::memset(parts.dir, 0, sizeof parts.dir);
    std::memset(parts.member, 0, sizeof parts.member);
    std::memset(parts.extension, 0, sizeof parts.extension);
    // Each length goes in as the capacity of its buffer, and the host gets its address, not its
    // value.
    parts.dir_length = path_capacity;
    parts.member_length = path_capacity;
    parts.extension_length = extension_capacity;
    // The parts are what counts: a split that fails leaves them empty, and the
    // callers refuse an empty part.
    (void)host_path_split(path, text_length(path, path_capacity), parts.dir, &parts.dir_length,
                          parts.member, &parts.member_length, parts.extension,
                          &parts.extension_length);
}

std::int32_t build_path(const char* dir, std::int32_t dir_length, const char* member,
                        std::int32_t member_length, const char* extension,
                        std::int32_t extension_length, char* destination, std::int32_t max_length) {
    void* buffer = host_wide_alloc(path_capacity);
    if (buffer == nullptr) return status::no_memory;
    // The host may hand back another buffer, or none for an empty path.
    char* built = static_cast<char*>(buffer);
    std::int32_t built_length = 0;
    const std::int32_t result = host_path_build(dir, dir_length, member, member_length, extension,
                                                extension_length, &built, &built_length);
    if (result != services::path_build_failure && built != nullptr) {
        // No NUL or padding follows the copied bytes: a 12-byte path with max_length 256 leaves
        // the other 244 bytes of destination as they were.
        std::memcpy(destination, built, static_cast<std::size_t>(text_length(built, max_length)));
    }
    // Frees buffer, not built, which the host may have pointed elsewhere, and only after the copy,
    // since built may still lie in it.
    host_wide_free(buffer);
    return result == services::path_build_failure ? status::path_build_failed : status::ok;
}

}  // namespace wk3
