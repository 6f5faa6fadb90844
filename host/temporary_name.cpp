#include <random>

#include "host/output_file.h"

namespace standin {

namespace {

std::string random_name(std::string name) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    while (name.size() < temporary_name_length) name += alphabet[pick(source)];
    return name;
}

}  // namespace

std::string temporary_name() { return random_name(".wk3"); }

std::string unlocked_name() { return random_name(".wk3_"); }

}  // namespace standin
