/*
 * Makes temporary file names by filling up a fixed prefix with random lower-case letters and
 * digits; whether a name is free is not checked here.
 */
#include <random>

#include "host/output_file.h"

namespace standin {

std::string temporary_name() {
    static constexpr char prefix[] = ".wk3";
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // The bounds are inclusive and sizeof counts the NUL: 37 - 2 = 35 is the index of the last of
    // 36 characters.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::string name = prefix;
    while (name.size() < temporary_name_length) name += alphabet[pick(source)];
    return name;
}

}  // namespace standin
