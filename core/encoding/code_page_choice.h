// Which code page a name given to either tool means, decided in one place
// for the label encoder and the label decoder.
#pragma once

#include <string>

namespace wk3export {

enum class CodePageChoice {
    bytes_as_they_are,  // "none"
    built_in_cp850,     // "CP850", "IBM850", "850"
    by_iconv,           // any other name, iconv's to know
};

// Throws std::runtime_error for a name this build cannot use (a build
// without iconv knows only CP850 and none).
CodePageChoice choose_code_page(const std::string& name);

}  // namespace wk3export
