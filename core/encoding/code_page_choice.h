// Which code page a name given to either tool means, decided in one place
// for the label encoder and the label decoder.
#pragma once

#include <memory>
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

// The encoder or decoder (a Coder) a name means: AsTheyAre for "none", Cp850
// for the built-in page, Iconv made with the name for any other. A build
// without iconv never reaches Iconv, which it need only declare.
template <class Coder, class AsTheyAre, class Cp850, class Iconv>
std::unique_ptr<Coder> make_coder(const std::string& name) {
    switch (choose_code_page(name)) {
        case CodePageChoice::bytes_as_they_are: return std::make_unique<AsTheyAre>();
        case CodePageChoice::built_in_cp850: return std::make_unique<Cp850>();
        case CodePageChoice::by_iconv: break;
    }
#if defined(_WIN32)
    return nullptr;  // choose_code_page refuses iconv's names here
#else
    return std::make_unique<Iconv>(name);
#endif
}
// A name of each page chosen without iconv, as the tools' documentation
// offers them: "CP850", "none".
std::span<const std::string_view> built_in_code_pages();

}  // namespace wk3export
