// The --format words as the documentation lists them: each word of the
// format table that names a format by itself ("date", "fixed"; not the forms
// "W.D" and ".D"), in its order.
#pragma once

#include <span>
#include <string_view>

namespace wk3export {

std::span<const std::string_view> documented_format_words();

}  // namespace wk3export
