// The names of the files a split table is written to: NAME.WK3, NAME_2.WK3,
// NAME_3.WK3, ... from the output name as typed.
#pragma once

#include <string>

namespace wk3export {

// Part k (from 1) of the output name: its surrounding quotes dropped, ".WK3"
// added when it has no extension, and from part 2 on "_k" put before the
// extension. Throws UsageError for another extension than WK3 (in any case).
std::string part_name(const std::string& output, int k);

}  // namespace wk3export
