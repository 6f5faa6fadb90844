// Host options, upper-casing and the case-blind compare.
#include "host/options.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "host/impl.h"

namespace standin {

using common::upper;

// Keeps options under upper-cased names, so lookups ignore case, and serves the lookup,
// upper-casing and comparison calls from the active host state. Each of those calls takes a status
// from next_call and records itself; upcase ignores that status, while the other two let a nonzero
// one override their own result. Negative lengths count as zero but are recorded as passed.
void Host::set_option(const std::string& name, const std::string& value) {
    impl_->options.values[upper(name)] = value;
}

std::int32_t option_get(const char* name, std::int32_t name_length, char* value,
                        std::int32_t value_size, std::int32_t* value_length) {
    Host::Impl& h = active_impl();
    // Trailing blanks and NULs are padding: "AB \0" looks up "AB".
    std::string key(name, static_cast<std::size_t>(std::max(name_length, 0)));
    while (!key.empty() && (key.back() == ' ' || key.back() == '\0')) key.pop_back();
    std::int32_t status = h.next_call(Service::option_get);
    const auto it = h.options.values.find(upper(key));
    if (status == 0 && it == h.options.values.end()) status = status_no_value;
    if (status == 0) {
        // The caller's buffer bounds the copy: 10 bytes with value_size 4 yield 4, without a
        // terminator.
        const auto n = std::min<std::size_t>(it->second.size(),
                                             static_cast<std::size_t>(std::max(value_size, 0)));
        std::memcpy(value, it->second.data(), n);
        *value_length = static_cast<std::int32_t>(n);
    }
    h.calls.record(Service::option_get, key, value_size, status);
    return status;
}

void upcase(char* text, std::int32_t length) {
    Host::Impl& h = active_impl();
    h.next_call(Service::upcase);
    const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
    // Recorded before the loop, which overwrites the text in place.
    h.calls.record(Service::upcase, std::string(text, n), length, 0);
    // The unsigned char cast keeps bytes above 127 from becoming negative indexes.
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(h.vector.upcase_table[static_cast<unsigned char>(text[i])]);
}

std::int32_t text_equal(const char* a, const char* b, std::int32_t length) {
    Host::Impl& h = active_impl();
    std::int32_t status = h.next_call(Service::text_equal);
    const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
    const std::string left(a, n), right(b, n);
    if (status == 0 && upper(left) != upper(right)) status = status_not_equal;
    h.calls.record(Service::text_equal, left, length, status, right);
    return status;
}

}  // namespace standin
