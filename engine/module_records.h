// The static records the host reads: image information, module list, module
// descriptor and build information. Each is initialised data whose layout is
// pinned byte for byte by the static_asserts beside it.
#pragma once

#include <cstdint>

#include "engine/host_services.h"

namespace wk3 {

// What the host knows the engine by: the tag that opens its image information
// and the name of its one module (8 bytes in the descriptor, no NUL).
inline constexpr char image_info_tag[] = "KVL_Image_Information=";
inline constexpr char module_name[] = "kvlwk3db";

struct wk3_image_info_record {
    char tag[24];
    std::uint64_t host_value;
    char version[6];
    char release[20];
    char build_date[30];
    const void* module_list;
    const char* legal_notice;
    char level[8];
};

struct wk3_module_desc_record {
    std::uint16_t zero;
    std::uint16_t all_ones;
    std::uint32_t word4;
    std::uint32_t word8;
    char name[8];
    std::uint32_t zero20;
    services::install_fn install;
    std::uint32_t word32;
    std::uint32_t host_word36;
    std::uint32_t host_word40;
    std::uint32_t word44;
};

struct wk3_build_info_record {
    const char* release_long;
    const char* build_id;
    const char* empty2;
    std::int64_t build_time;
    const char* component;
    const char* code5;
    const char* component2;
    const char* code7;
    const char* empty8;
    const char* version_word;
    const char* separator;
    const char* empty11;
    const char* hotfix_tag;
    const char* code13;
    const char* image_tag;
    const char* code15;
    const char* built_at;
    const char* unused[9];
};

extern const wk3_image_info_record wk3_image_info;
extern const void* const wk3_module_list[2];
extern const wk3_module_desc_record wk3_module_desc;
extern const wk3_build_info_record wk3_build_info;

}  // namespace wk3
