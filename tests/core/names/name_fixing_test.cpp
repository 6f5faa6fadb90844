#include "core/names/name_fixing.h"

#include <gtest/gtest.h>

namespace wk3export {
namespace {

const std::string e_acute = "\xC3\xA9";  // one byte in CP850, two in UTF-8

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Fix {
    const char* name;
    const char* encoding;
    std::vector<std::string> names, fixed;
};

class NameFixing : public testing::TestWithParam<Fix> {};

TEST_P(NameFixing, CutsLongNamesAndNumbersRepeats) {
    const Fix& f = GetParam();
    const auto encoder = make_encoder(f.encoding);
    std::vector<std::string> names = f.names, encoded;
    for (const std::string& n : names) encoded.push_back(encoder->encode(n));
    fix_names(names, encoded, *encoder);
    EXPECT_EQ(names, f.fixed);
    for (std::size_t j = 0; j < names.size(); ++j) {
        EXPECT_EQ(encoded[j], encoder->encode(names[j])) << j;
        EXPECT_LE(encoded[j].size(), 40u) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameFixing,
    testing::Values(
        Fix{"names_that_fit_stay",
            "CP850",
            {"a", "b", std::string(40, 'c')},
            {"a", "b", std::string(40, 'c')}},
        Fix{"a_long_name_is_cut", "CP850", {std::string(41, 'n')}, {std::string(40, 'n')}},
        // The limit is on the worksheet's bytes, not the UTF-8 ones.
        Fix{"forty_letters_of_one_byte_each_fit",
            "CP850",
            {times(40, e_acute)},
            {times(40, e_acute)}},
        Fix{"cut_on_a_characters_boundary",
            "none",
            {"x" + times(20, e_acute)},
            {"x" + times(19, e_acute)}},
        Fix{"repeats_numbered_case_aside",
            "CP850",
            {"a", "A", "b", "a "},
            {"a", "A_2", "b", "a_3"}},
        Fix{"a_number_another_name_has_is_passed_over",
            "CP850",
            {"a", "a", "a_2"},
            {"a", "a_3", "a_2"}},
        Fix{"cut_further_for_the_number",
            "CP850",
            {std::string(40, 'x'), std::string(45, 'x')},
            {std::string(40, 'x'), std::string(38, 'x') + "_2"}},
        Fix{"cut_for_the_number_on_a_boundary",
            "none",
            {times(20, e_acute), times(20, e_acute)},
            {times(20, e_acute), times(19, e_acute) + "_2"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wk3export
