// Host options, upper-casing and the case-blind compare.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace standin {

struct HostOptions {
    std::map<std::string, std::string> values;  // upper-cased name -> value
};

std::int32_t option_get(const char* name, std::int32_t name_length, char* value,
                        std::int32_t value_size, std::int32_t* value_length);
void upcase(char* text, std::int32_t length);
std::int32_t text_equal(const char* a, const char* b, std::int32_t length);

}  // namespace standin
