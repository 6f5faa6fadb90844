// Short names for the kinds of cell in the tables of cells the tests expect.
#pragma once

#include "core/reading/wk3_reader.h"

namespace wk3export_test {

inline constexpr auto N = wk3dump::Cell::Kind::number;
inline constexpr auto L = wk3dump::Cell::Kind::label;

}  // namespace wk3export_test
