#include "core/names/name_fixing.h"

#include <set>

#include "core/data_set/worksheet_limits.h"
#include "core/names/name_check.h"

namespace wk3export {
namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of `name`, ending at a character's boundary, that with
// `suffix` after it is at most `bytes` in the code page; a code page may give
// a character more than one byte, or none.
std::string cut(const std::string& name, const std::string& suffix, std::size_t bytes,
                const TextEncoder& encoder) {
    std::vector<std::size_t> ends{0};
    for (std::size_t i = 1; i <= name.size(); ++i)
        if (i == name.size() || !continuation_byte(name[i])) ends.push_back(i);
    auto fits = [&](std::size_t end) {
        return encoder.encode(name.substr(0, end) + suffix).size() <= bytes;
    };
    std::size_t lo = 0, hi = ends.size() - 1;  // ends[lo] fits; the answer is in [lo, hi]
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(ends[mid]))
            lo = mid;
        else
            hi = mid - 1;
    }
    return name.substr(0, ends[lo]) + suffix;
}

}  // namespace

void fix_names(std::vector<std::string>& names, std::vector<std::string>& encoded,
               const TextEncoder& encoder) {
    for (std::size_t j = 0; j < names.size(); ++j)
        if (encoded[j].size() > max_name_bytes) {
            names[j] = cut(names[j], "", max_name_bytes, encoder);
            encoded[j] = encoder.encode(names[j]);
        }
    // The first of each name keeps it; the numbers given avoid every name kept.
    std::set<std::string> taken;
    std::vector<bool> repeat(names.size(), false);
    for (std::size_t j = 0; j < names.size(); ++j)
        repeat[j] = !taken.insert(column_name_key(encoded[j])).second;
    for (std::size_t j = 0; j < names.size(); ++j) {
        if (!repeat[j]) continue;
        // The number follows the name, not the blanks after it.
        std::string base = names[j];
        while (!base.empty() && base.back() == ' ') base.pop_back();
        for (std::size_t n = 2;; ++n) {
            // Built piece by piece: GCC 12 at -O3 misreads "_" + ... as an
            // overlapping copy (a false -Wrestrict).
            std::string suffix = "_";
            suffix += std::to_string(n);
            std::string candidate = cut(base, suffix, max_name_bytes, encoder);
            std::string bytes = encoder.encode(candidate);
            if (taken.insert(column_name_key(bytes)).second) {
                names[j] = std::move(candidate);
                encoded[j] = std::move(bytes);
                break;
            }
        }
    }
}

}  // namespace wk3export
