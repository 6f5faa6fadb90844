/*
 * Defines the constant records the host reads to identify the engine and find its registration
 * routine. mcn_main returns wk3_image_info, which leads through wk3_module_list to wk3_module_desc
 * and so to wk3_install; hbvercn1 copies out wk3_build_info separately. The assertions tie the
 * structs to the layout's byte offsets, so a checked field that moves stops the build.
 */
#include "engine/module_records.h"

#include <bit>
#include <cstddef>

#include "engine/build_stamp.h"
#include "engine/host_layout.h"
#include "engine/methods.h"

namespace wk3 {

// The records hold native integers and pointers, not fields written through store_le, so byte
// order and pointer size have to match the layout at compile time.
static_assert(std::endian::native == std::endian::little, "records are little-endian");
static_assert(sizeof(void*) == 8, "records hold 8-byte pointers");

namespace ii = layout::image_info;
static_assert(sizeof(wk3_image_info_record) == ii::size);
static_assert(offsetof(wk3_image_info_record, host_value) == ii::host_value);
static_assert(offsetof(wk3_image_info_record, version) == ii::version);
static_assert(offsetof(wk3_image_info_record, release) == ii::release);
static_assert(offsetof(wk3_image_info_record, build_date) == ii::build_date);
static_assert(offsetof(wk3_image_info_record, module_list) == ii::module_list);
static_assert(offsetof(wk3_image_info_record, legal_notice) == ii::legal_notice);
static_assert(offsetof(wk3_image_info_record, level) == ii::level);

static_assert(sizeof(wk3_module_desc_record) == layout::module_desc::size);
static_assert(offsetof(wk3_module_desc_record, name) == layout::module_desc::name);
static_assert(offsetof(wk3_module_desc_record, install) == layout::module_desc::install);
static_assert(offsetof(wk3_module_desc_record, word44) == 44);

static_assert(sizeof(wk3_build_info_record) == layout::build_info_size);
// Counted in 8-byte slots: build_time is the fourth, at 24, and built_at the seventeenth, at 128.
static_assert(offsetof(wk3_build_info_record, build_time) == 3 * 8);
static_assert(offsetof(wk3_build_info_record, built_at) == 16 * 8);

namespace {
const char legal_notice[] =
    "kvlwk3db, WK3 worksheet output engine. Copyright (c) 2026 the kvlwk3db developers.";
const char empty[] = "";
const char release_long[] = "1.00R" WK3_BUILD_YYYYMMDD;
const char build_id[] = "kvlwk3db 1.00 " WK3_BUILD_YYYYMMDD;
const char component[] = "kvlwk3db";
const char component2[] = "wk3";
const char build_code[] = "B" WK3_BUILD_YYYYMMDD;
const char version_word[] = "version";
const char separator[] = "::";
const char hotfix_tag[] = "HOTFIX=        ";
const char image_tag[] = "IMAGE=                                ";
const char built_at[] = WK3_BUILD_TEXT;

// Copies a text without its NUL into a fixed field that holds it.
template <std::size_t Field, std::size_t N>
constexpr void put_text(char (&field)[Field], const char (&text)[N]) {
    // A text may fill the field exactly, leaving no NUL: 8 characters fit an 8-byte field, 9 stop
    // the build.
    static_assert(N - 1 <= Field);
    for (std::size_t i = 0; i + 1 < N; ++i) field[i] = text[i];
}

constexpr wk3_image_info_record image_info() {
    wk3_image_info_record r = {
        {},           1,     "1.00", "1.00R" WK3_BUILD_YYMMDD, WK3_BUILD_DATE, wk3_module_list,
        legal_notice, "001",
    };
    put_text(r.tag, image_info_tag);
    return r;
}

constexpr wk3_module_desc_record module_desc() {
    wk3_module_desc_record r = {0x0000, 0xFFFF, 1024, 1024, {}, 0, &wk3_install, 2, 1, 0, 15};
    put_text(r.name, module_name);
    return r;
}
}  // namespace

// constinit guarantees the record is filled before any code runs, so mcn_main can hand it out with
// no order of initialization to heed.
constinit const wk3_image_info_record wk3_image_info = image_info();

// The null entry ends the list, so a further module goes before it.
const void* const wk3_module_list[2] = {&wk3_module_desc, nullptr};

constinit const wk3_module_desc_record wk3_module_desc = module_desc();

// Initialized by position: beyond the two offsets asserted above, no assertion would catch two
// texts swapped. hbvercn1 copies the pointers, not the characters, so the texts must keep static
// storage.
const wk3_build_info_record wk3_build_info = {
    release_long, build_id,   empty,     WK3_BUILD_EPOCH, component, build_code,
    component2,   build_code, empty,     version_word,    separator, empty,
    hotfix_tag,   build_code, image_tag, build_code,      built_at,  {},
};

}  // namespace wk3
