// A library that looks like the engine from outside but hands out wrong
// records, one fault per build (FAKE_FAULT), for the loader's refusals.
#include <cstdint>
#include <cstring>

#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "engine/module_records.h"

namespace {

unsigned char image[wk3::layout::image_info::size];
unsigned char descriptor[wk3::layout::module_desc::size];
const void* module_list[2];

std::int32_t install(void*, void*) { return 0; }

[[maybe_unused]] void build_records() {
    std::memcpy(image, FAKE_FAULT == 1 ? "KVL_Image_Informatio!=" : wk3::image_info_tag,
                sizeof wk3::image_info_tag - 1);
    module_list[0] = FAKE_FAULT == 2 ? nullptr : descriptor;
    wk3::store_ptr(image, wk3::layout::image_info::module_list, module_list);
    std::memcpy(descriptor + wk3::layout::module_desc::name,
                FAKE_FAULT == 3 ? "kvlother" : wk3::module_name, 8);
    wk3::store_fn(descriptor, wk3::layout::module_desc::install,
                  FAKE_FAULT == 4 ? nullptr : &install);
}

}  // namespace

#if FAKE_FAULT != 5
extern "C" __attribute__((visibility("default"))) const void* mcn_main(const void*, void*) {
    build_records();
    return image;
}
#endif

extern "C" __attribute__((visibility("default"))) std::int32_t hbvercn1(void*) { return 0; }
