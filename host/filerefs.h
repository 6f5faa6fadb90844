// File references (names for absolute paths, the user's and the "#LN" names
// the host makes on the engine's request) and the directory handles lent out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/host_layout.h"
#include "host/open_directory.h"

namespace standin {

struct Filerefs {
    // upper-cased name -> path; the path's address is handed out, so it stays put
    std::map<std::string, std::unique_ptr<std::string>> paths;
    int next_engine_number = 1;
    // How many bytes of the information record host_fileref_info fills.
    std::size_t info_fill = wk3::layout::info_record::size;
    std::map<void*, OpenDirectory> dirs;  // by the handle the engine holds
};

// The name in an 8-byte fileref field, trimmed and upper-cased.
std::string fileref_name_of(const char* fileref8);

std::int32_t fileref_assign(char* fileref, void* pool, std::int32_t reserved1, const char* text,
                            std::int32_t length, std::int32_t reserved2);
std::int32_t fileref_clear(const char* fileref, void* pool);
std::int32_t fileref_check(const char* name, void* pool);
std::int32_t fileref_info(void* handle, const char* fileref, void* pool, std::int32_t selector,
                          std::int32_t reserved, void* info);
std::int32_t fileref_probe(const char* fileref, void* pool);
std::int32_t dir_open(void** dir, const char* fileref, void* pool);
std::int32_t dir_close(void* dir);

}  // namespace standin
