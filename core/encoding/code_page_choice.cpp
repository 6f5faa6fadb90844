#include "core/encoding/code_page_choice.h"

#include <stdexcept>

#include "common/text.h"
#include "core/encoding/cp850.h"

namespace wk3export {

CodePageChoice choose_code_page(const std::string& name) {
    const std::string u = common::upper(name);
    if (u == "NONE") return CodePageChoice::bytes_as_they_are;
    if (cp850_name(u)) return CodePageChoice::built_in_cp850;
#if defined(_WIN32)
    throw std::runtime_error("encoding " + name +
                             " is not available in this build: only CP850 and none");
#else
    return CodePageChoice::by_iconv;
#endif
}

std::span<const std::string_view> built_in_code_pages() {
    static constexpr std::string_view names[] = {"CP850", "none"};
    return names;
}

}  // namespace wk3export
