#include <random>
#include <utility>

#if defined(__linux__)
#include <sys/random.h>
#include <sys/types.h>
#endif

#include "host/output_file.h"

namespace standin {

namespace {

constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned letters = sizeof alphabet - 1;

std::string from_device(std::string name) {
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(letters) - 1);
    while (name.size() < temporary_name_length) name += alphabet[pick(source)];
    return name;
}

#if defined(__linux__)
// The kernel's generator: the library's device first asks the processor what
// it offers, a trap out of a virtual machine each time, in every run.
std::string random_name(std::string name) {
    unsigned char bytes[2 * temporary_name_length];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return from_device(std::move(name));
    // Bytes beyond the last whole run of the alphabet are skipped, so that
    // every letter is as likely.
    for (const unsigned char b : bytes)
        if (name.size() < temporary_name_length && b < 256 / letters * letters)
            name += alphabet[b % letters];
    return name.size() < temporary_name_length ? from_device(std::move(name)) : name;
}
#else
std::string random_name(std::string name) { return from_device(std::move(name)); }
#endif

}  // namespace

std::string temporary_name() { return random_name(".wk3"); }

std::string unlocked_name() { return random_name(".wk3_"); }

}  // namespace standin
