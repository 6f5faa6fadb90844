// Which code page a name given to either tool means, decided in one place
// for the label encoder and the label decoder.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wk3export {

enum class CodePageChoice {
    bytes_as_they_are,  // "none"
    built_in_cp850,     // "CP850", "IBM850", "850"
    by_iconv,           // any other name, iconv's to know
};

// Throws std::runtime_error for a name this build cannot use (a build
// without iconv knows only CP850 and none).
CodePageChoice choose_code_page(const std::string& name);

// A name of each page chosen without iconv, as the tools' documentation
// offers them: "CP850", "none".
std::span<const std::string_view> built_in_code_pages();

}  // namespace wk3export
