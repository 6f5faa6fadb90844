// --fix-names: names the worksheet cannot hold made into names it can. A
// name longer than a worksheet's name, in the code page's bytes, is cut on a
// character's boundary; a name the same as one before it (case and trailing
// blanks aside) gets _2, _3, ... after it (its trailing blanks dropped), the
// first number no other name has, cut further so that the number fits.
#pragma once

#include <string>
#include <vector>

#include "core/encoding/text_encoding.h"

namespace wk3export {

// `names` (UTF-8) and `encoded` (the same in the code page) fixed in place,
// one for one. The names encode already, so the encoder refuses none of them.
void fix_names(std::vector<std::string>& names, std::vector<std::string>& encoded,
               const TextEncoder& encoder);

}  // namespace wk3export
