#include "wk3/missing_option.h"

#include <cstdint>
#include <cstring>

#include "engine/call_records.h"
#include "engine/host_calls.h"

namespace wk3 {

namespace {

constexpr char missing_option[] = "SS_MISS";
constexpr char nulls_value[] = "NULLS";
constexpr std::int32_t option_value_size = 80;

void upcase_value(char* value, std::int32_t length) {
    if (length <= 0) return;
    if (host_has_charset()) {
        host_upcase(value, length);
        return;
    }
    const unsigned char* table = host_upcase_table();
    for (std::int32_t i = 0; i < length; ++i) {
        value[i] = static_cast<char>(table[static_cast<unsigned char>(value[i])]);
    }
}

}  // namespace

void wk3_read_missing_option(void* context) {
    char value[option_value_size];
    std::int32_t length = 0;
    // A missing value, or one the host cannot give, leaves the option unset.
    if (host_option_get(missing_option, sizeof missing_option - 1, value, option_value_size,
                        &length) != 0) {
        return;
    }
    // A host that reports more than the buffer holds has given only the buffer.
    if (length > option_value_size) length = option_value_size;
    upcase_value(value, length);
    auto compared = static_cast<std::size_t>(length > 0 ? length : 0);
    if (length <= 5 && std::memcmp(value, nulls_value, compared) == 0) {
        store_u32(context, ctx::option_flags,
                  ctx_u32(context, ctx::option_flags) | layout::option_nulls);
    }
}

}  // namespace wk3
