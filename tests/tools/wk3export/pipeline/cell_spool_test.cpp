#include "tools/wk3export/pipeline/cell_spool.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tools/wk3export/input/input_window.h"

namespace wk3export {
namespace {

// Every field of every record of `csv` into a spool, a number where
// `number_of` reads one; the spool's record i's fields back, each as
// its number or the text found again at its place in the input.
using Kept = std::variant<double, std::string>;
std::vector<std::vector<Kept>> kept_and_found(const std::string& csv,
                                              std::size_t bound = CellSpool::default_bound,
                                              bool* holding = nullptr) {
    MemorySource source(csv);
    CsvReader reader(source);
    CellSpool spool(3, bound);
    while (const Record* r = reader.next()) {
        spool.begin(*r);
        for (std::size_t k = 0; k < r->fields.size(); ++k) {
            const std::string text(r->fields[k].text);
            if (!text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos)
                spool.add_number(std::stod(text), k);
            else
                spool.add_text(*r, k);
        }
    }
    if (holding) *holding = spool.holding();
    std::vector<std::vector<Kept>> out;
    MemorySource again(csv);
    InputWindow window(again);
    for (std::size_t i = 0; i < spool.records(); ++i) {
        const CellSpool::StoredRecord& r = spool.record(i);
        const std::string_view raw = window.bytes(r.at, r.raw_size);
        out.emplace_back();
        for (std::size_t k = 0; k < r.cells; ++k) {
            const CellSpool::Field f = spool.field(r.first_cell + k);
            if (f.is_number)
                out.back().emplace_back(f.number);
            else if (f.held)
                out.back().emplace_back(std::string(f.held, f.size));
            else
                out.back().emplace_back(std::string(raw.substr(f.raw_offset, f.size)));
        }
    }
    return out;
}

TEST(CellSpool, KeepsNumbersAndFindsTextsAgain) {
    const std::string csv =
        "a,b,c\n"
        "1,x,-2.5\n"
        "\"quoted, with comma\",\"say \"\"hi\"\"\",\n"
        "\n"
        "7\n"
        "\xEF\xBB\xBF\",\"\"\"\",3\r\n";
    const std::vector<std::vector<Kept>> want = {
        {std::string("a"), std::string("b"), std::string("c")},
        {1.0, std::string("x"), -2.5},
        {std::string("quoted, with comma"), std::string("say \"hi\""), std::string()},
        {std::string()},
        {7.0},
        {std::string("\xEF\xBB\xBF\""), std::string("\""), 3.0},
    };
    EXPECT_EQ(kept_and_found(csv), want);
}

TEST(CellSpool, NumbersKeepEveryBit) {
    bool holding = false;
    const auto kept =
        kept_and_found("-0,0.1,123456789012345\n", CellSpool::default_bound, &holding);
    ASSERT_TRUE(holding);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(kept[0][0])),
              std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(std::get<double>(kept[0][1]), 0.1);
    EXPECT_EQ(std::get<double>(kept[0][2]), 123456789012345.0);
}

TEST(CellSpool, PastItsBoundItKeepsNothing) {
    std::string csv;
    for (int i = 0; i < 200000; ++i) csv += std::to_string(i) + ",x,\"y\"\"z\"\n";
    bool holding = true;
    EXPECT_EQ(kept_and_found(csv, 1u << 20, &holding).size(), 0u);
    EXPECT_FALSE(holding);
    const auto all = kept_and_found(csv, CellSpool::default_bound, &holding);
    EXPECT_TRUE(holding);
    ASSERT_EQ(all.size(), 200000u);
    EXPECT_EQ(all[199999], (std::vector<Kept>{199999.0, std::string("x"), std::string("y\"z")}));
}

TEST(InputWindow, BytesAtTheirPlacesAcrossReads) {
    std::string input;
    for (int i = 0; i < 100000; ++i) input += std::to_string(i % 10);
    struct Ask {
        std::uint64_t at;
        std::size_t n;
    };
    // Overlapping, adjacent, skipping ahead, and longer than a read.
    const Ask asks[] = {{0, 5}, {3, 10}, {13, 0}, {13, 7}, {5000, 3}, {5001, 70000}, {99990, 10}};
    MemorySource source(input);
    InputWindow window(source);
    for (const Ask& a : asks)
        EXPECT_EQ(window.bytes(a.at, a.n), std::string_view(input).substr(a.at, a.n)) << a.at;
    EXPECT_THROW(window.bytes(99995, 6), InputError);  // past the end: the input is shorter
}

}  // namespace
}  // namespace wk3export
