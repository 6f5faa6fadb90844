// Path work of name resolution: the components the host's split service finds
// and the paths its build service joins. The engine knows nothing of
// separators or dots; the host does all of that.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wk3 {

constexpr std::int32_t path_capacity = 260;  // a path and its NUL
constexpr std::int32_t extension_capacity = 8;

struct path_parts {
    char dir[path_capacity];
    std::int32_t dir_length;
    char member[path_capacity];
    std::int32_t member_length;
    char extension[extension_capacity];
    std::int32_t extension_length;
};

// Bytes before the first NUL, at most capacity.
std::int32_t text_length(const char* text, std::int32_t capacity);

// Empties the components and has the host split the NUL-terminated path.
void split_path(const char* path, path_parts& parts);

// Has the host join dir, member and extension in a build buffer from the
// host-wide memory table and copies the result, up to its NUL and at most
// max_length bytes, to destination. 0, status::no_memory when no buffer could
// be had, or status::path_build_failed when the host could not build the path.
[[nodiscard]] std::int32_t build_path(const char* dir, std::int32_t dir_length, const char* member,
                                      std::int32_t member_length, const char* extension,
                                      std::int32_t extension_length, char* destination,
                                      std::int32_t max_length);

}  // namespace wk3
