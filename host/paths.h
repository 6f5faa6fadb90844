// Splitting a path into directory, member and extension, and joining them again.
#pragma once

#include <cstdint>

namespace standin {

std::int32_t path_split(const char* path, std::int32_t length, char* dir, std::int32_t* dir_length,
                        char* member, std::int32_t* member_length, char* extension,
                        std::int32_t* extension_length);
std::int32_t path_build(const char* dir, std::int32_t dir_length, const char* member,
                        std::int32_t member_length, const char* extension,
                        std::int32_t extension_length, char** result, std::int32_t* result_length,
                        void* pool);

}  // namespace standin
