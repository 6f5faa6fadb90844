#include "tools/wk3export/pipeline/cell_spool.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tools/wk3export/input/input_window.h"

namespace wk3export {
namespace {

// A record's cells one by one, or in place in a run where the block has room.
enum class Writing { by_cell, in_runs };
constexpr Writing writings[] = {Writing::by_cell, Writing::in_runs};

// Record r into the spool, a number where its text is all of `digits`.
void keep(CellSpool& spool, const Record& r, Writing writing, const char* digits) {
    spool.begin(r);
    const std::size_t n = r.fields.size();
    const CellSpool::Run run =
        writing == Writing::in_runs ? spool.run(n) : CellSpool::Run{nullptr, nullptr};
    for (std::size_t k = 0; k < n; ++k) {
        const std::string text(r.fields[k].text);
        const bool number = !text.empty() && text.find_first_not_of(digits) == std::string::npos;
        if (run.cells && number)
            CellSpool::number_at(run, k, std::stod(text));
        else if (run.cells)
            spool.text_at(run, r, k);
        else if (number)
            spool.add_number(std::stod(text), k);
        else
            spool.add_text(r, k);
    }
    if (run.cells) spool.end_run(n);
}

// Every field of every record of `csv` into a spool, a number where it is
// digits, points and minus signs; the spool's record i's fields back, each as
// its number or the text found again at its place in the input.
using Kept = std::variant<double, std::string>;
std::vector<std::vector<Kept>> kept_and_found(const std::string& csv,
                                              std::size_t bound = CellSpool::default_bound,
                                              bool* holding = nullptr,
                                              Writing writing = Writing::by_cell) {
    MemorySource source(csv);
    CsvReader reader(source);
    CellSpool spool(3, bound);
    while (const Record* r = reader.next()) keep(spool, *r, writing, "0123456789.-");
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
    for (const Writing writing : writings)
        EXPECT_EQ(kept_and_found(csv, CellSpool::default_bound, nullptr, writing), want);
}

TEST(CellSpool, NumbersKeepEveryBit) {
    // Starts as the opposite of the expected answer, so a flag that was never set fails the test.
    bool holding = false;
    const auto kept =
        kept_and_found("-0,0.1,123456789012345\n", CellSpool::default_bound, &holding);
    ASSERT_TRUE(holding);
    ASSERT_EQ(kept.size(), 1u);
    // Compared as bits because -0.0 == 0.0 is true, and a lost sign would go unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(kept[0][0])),
              std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(std::get<double>(kept[0][1]), 0.1);
    EXPECT_EQ(std::get<double>(kept[0][2]), 123456789012345.0);
}

TEST(CellSpool, PastItsBoundItKeepsNothing) {
    std::string csv;
    for (int i = 0; i < 200000; ++i) csv += std::to_string(i) + ",x,\"y\"\"z\"\n";
    for (const Writing writing : writings) {
        bool holding = true;
        EXPECT_EQ(kept_and_found(csv, 1u << 20, &holding, writing).size(), 0u);
        EXPECT_FALSE(holding);
        const auto all = kept_and_found(csv, CellSpool::default_bound, &holding, writing);
        EXPECT_TRUE(holding);
        ASSERT_EQ(all.size(), 200000u);
        EXPECT_EQ(all[199999],
                  (std::vector<Kept>{199999.0, std::string("x"), std::string("y\"z")}));
    }
}

void keep(CellSpool& spool, const Record& r, Writing writing = Writing::by_cell) {
    keep(spool, r, writing, "0123456789");
}

// Parts kept apart (lines counted from 1 in each, one spool cleared for the
// next) and appended in order keep what one spool keeps, across the blocks
// of cells of both and with texts held in each; the one spool written in
// runs, the parts cell by cell.
TEST(CellSpool, PartsAppendedKeepWhatOneSpoolKeeps) {
    std::string csv;
    std::vector<std::size_t> starts, firsts;  // of the parts, in bytes and in records
    const int records = 30000;                // 90,000 cells: more than a block
    for (int i = 0; i < records; ++i) {
        if (i == 0 || i == 1 || i == 8 || i == 21900 ||
            i == 29999) {  // one part of more than a block
            starts.push_back(csv.size());
            firsts.push_back(static_cast<std::size_t>(i));
        }
        csv += std::to_string(i) + (i % 5 == 0 ? ",\"a\"\"" + std::to_string(i) + "\"" : ",t") +
               (i % 7 == 0 ? ",\"x\ny\"\n" : ",9\n");
    }
    starts.push_back(csv.size());
    CellSpool whole(3), joined(3), part(3);
    MemorySource source(csv);
    CsvReader reader(source);
    while (const Record* r = reader.next()) keep(whole, *r, Writing::in_runs);
    for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
        part.clear();
        CsvReader in_part(std::string_view(csv).substr(starts[p], starts[p + 1] - starts[p]), ',',
                          3);
        in_part.continue_at(starts[p], 1);
        while (const Record* r = in_part.next()) keep(part, *r);
        joined.append(part, whole.record(firsts[p]).line - 1);
    }
    ASSERT_TRUE(joined.holding());
    ASSERT_EQ(joined.records(), whole.records());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(joined.numbers_in(k), whole.numbers_in(k));
    for (std::size_t i = 0; i < whole.records(); ++i) {
        const CellSpool::StoredRecord a = joined.record(i), b = whole.record(i);
        ASSERT_EQ(a.at, b.at) << i;
        ASSERT_EQ(a.line, b.line) << i;
        ASSERT_EQ(a.raw_size, b.raw_size) << i;
        ASSERT_EQ(a.first_cell, b.first_cell) << i;
        ASSERT_EQ(a.cells, b.cells) << i;
        for (std::size_t c = 0; c < a.cells; ++c) {
            const CellSpool::Field x = joined.field(a.first_cell + c);
            const CellSpool::Field y = whole.field(b.first_cell + c);
            ASSERT_EQ(x.is_number, y.is_number) << i << "," << c;
            if (x.is_number) {
                ASSERT_EQ(x.number, y.number) << i << "," << c;
                continue;
            }
            ASSERT_EQ(x.raw_offset, y.raw_offset) << i << "," << c;
            ASSERT_EQ(x.size, y.size) << i << "," << c;
            ASSERT_EQ(x.quoted, y.quoted) << i << "," << c;
            ASSERT_EQ(x.held == nullptr, y.held == nullptr) << i << "," << c;
            if (x.held) {
                ASSERT_EQ(std::string(x.held, x.size), std::string(y.held, y.size));
            }
        }
    }
}

// A part beyond the bound drops what was joined; a dropped part drops it too.
TEST(CellSpool, AppendingPastTheBoundKeepsNothing) {
    auto filled = [](std::size_t bound) {
        auto spool = std::make_unique<CellSpool>(1, bound);
        MemorySource source("1\n2\n3\n");
        CsvReader reader(source);
        while (const Record* r = reader.next()) keep(*spool, *r);
        return spool;
    };
    auto joined = filled(1u << 20);
    // Three one-line records are already there, so the appended lines move on by 3.
    joined->append(*filled(1u << 20), 3);
    EXPECT_TRUE(joined->holding());
    EXPECT_EQ(joined->records(), 6u);
    auto small = filled(1u << 20);
    const std::size_t one = small->bytes();
    // Room for one filled spool but not two: the first append must fit and the second must not.
    auto tight = std::make_unique<CellSpool>(1, one + 1);
    tight->append(*small, 0);
    EXPECT_TRUE(tight->holding());
    tight->append(*small, 3);
    EXPECT_FALSE(tight->holding());
    EXPECT_EQ(tight->records(), 0u);
    auto dropped = filled(8);
    ASSERT_FALSE(dropped->holding());
    // Here the joined spool has room, but the part has lost its records. Keeping the rest would
    // leave a gap that looks like a complete table.
    joined->append(*dropped, 6);
    EXPECT_FALSE(joined->holding());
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
    // Also where the input holds more than its size said (a file grown since
    // it was opened), which sized the window's reads for less.
    struct Outgrown : MemorySource {
        using MemorySource::MemorySource;
        std::optional<std::uint64_t> size() const override { return 10; }
    };
    MemorySource exact(input);
    Outgrown outgrown(input);
    for (ByteSource* source :
         {static_cast<ByteSource*>(&exact), static_cast<ByteSource*>(&outgrown)}) {
        InputWindow window(*source);
        for (const Ask& a : asks)
            EXPECT_EQ(window.bytes(a.at, a.n), std::string_view(input).substr(a.at, a.n)) << a.at;
        EXPECT_THROW(window.bytes(99995, 6), InputError);  // past the end: the input is shorter
    }
}

}  // namespace
}  // namespace wk3export
