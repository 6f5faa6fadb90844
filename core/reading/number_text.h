// Numbers as text for the dump: the full 17 significant digits of the record
// listing, and for CSV an integer of up to 15 digits in plain digits, any
// other number as the shortest text that reads back as the same double.
#pragma once

#include <string>

namespace wk3dump {

std::string seventeen_digits(double value);
std::string shortest_round_trip(double value);

}  // namespace wk3dump
