// Pass one in blocks on threads against pass one on the calling thread:
// whatever the input, the same survey, kept cells and refusals, down to each
// first value's place.
#include "tools/wk3export/plan/block_survey.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/survey_description.h"
#include "tools/wk3export/plan/csv_survey.h"

namespace wk3export {
namespace {

using namespace std::string_literals;

// Makes a new source and encoder for each call, so two runs share no reading position. Without a
// BlockPlan the survey stays on the calling thread.
std::string surveyed(const std::string& csv, const Options& o,
                     const std::optional<BlockPlan>& blocks) {
    MemorySource source(csv);
    return wk3test::surveyed(source, o, *make_encoder(default_encoding), blocks);
}

// Blocks of a few records each, so that every boundary, join and new start
// is met; the tally says what became of them.
void expect_same_in_blocks(const std::string& csv, const Options& o, BlockTally& tally,
                           std::size_t block_bytes = 24, std::size_t reach = 1000) {
    // The run on one thread is the reference, and the tally is given to the second run alone. With
    // the default of 24 bytes a block is shorter than two rows such as "100,25.000000,x2", which
    // takes 17 bytes with its line break.
    const std::string alone = surveyed(csv, o, std::nullopt);
    const std::string blocks = surveyed(csv, o, BlockPlan{3, block_bytes, &tally, reach});
    ASSERT_EQ(alone, blocks) << csv;
}

// Gives changed options as one expression, starting from the defaults, so that each entry of a
// table can carry its own.
Options with(const std::function<void(Options&)>& set) {
    Options o;
    set(o);
    return o;
}

// A table of inputs that each take one way through the blocks.
TEST(BlockSurvey, EachWayThroughTheBlocksGivesTheSurveyOfOneThread) {
    std::string numbers = "a,b,c\n";
    for (int i = 0; i < 200; ++i)
        numbers += std::to_string(i) + "," + std::to_string(i * 0.25) + ",x" +
                   std::to_string(i % 7) + "\n";
    // The header "a,b,c\n" is six bytes, so substr(6) repeats the rows without it. The odd row
    // then stands in the middle, with blocks of ordinary rows on both sides.
    std::string late_text = numbers + "7,abc,1\n" + numbers.substr(6);  // b turns text late
    // A hundred line breaks in one quoted field outlast four blocks of 24 bytes, so whole blocks
    // lie inside the quotes, where a line break ends no record.
    std::string quoted_break = numbers;
    quoted_break.insert(quoted_break.find('\n', quoted_break.size() / 2) + 1,
                        "1,2,\"" + std::string(100, '\n') + "\"\n");
    std::string blank_lines = numbers;
    // The text ends with a line break, so find() meets one from every position the loop allows.
    // Without that, npos + 1 would be 0 and the loop would start over from the front.
    for (std::size_t at = 100; at < blank_lines.size(); at += 97) {
        at = blank_lines.find('\n', at) + 1;
        blank_lines.insert(at, "\n\r\n");
    }
    // One row of four fields under a header of three, far enough in that many blocks come before
    // it.
    std::string wide_fault = numbers;
    wide_fault.insert(wide_fault.find('\n', 900) + 1, "1,2,3,4\n");
    std::string short_rows = numbers;
    // The argument itself moves `at` to the start of the next line, where the short row goes in;
    // the step of 300 then counts from there.
    for (std::size_t at = 200; at < short_rows.size(); at += 300)
        short_rows.insert(at = short_rows.find('\n', at) + 1, "5\n");
    // With a single column, a blank line between two values is a missing value and not a gap
    // between records.
    std::string one_column = "v\n";
    for (int i = 0; i < 60; ++i) one_column += "1\n\n";
    std::string accented = "name,n\n";
    for (int i = 0; i < 120; ++i)
        accented += (i % 3 ? "caf\xC3\xA9" : "na\xC3\xAFve ") + std::to_string(i) + "," +
                    std::to_string(i) + "\n";
    // The header "name,n\n" is seven bytes, dropped from the repeated part. The row between the
    // two parts holds the euro sign, which the default code page cannot write.
    std::string refused_late = accented + "\xE2\x82\xAC,1\n" + accented.substr(7);
    // The s suffix keeps the NUL and what follows it; appended as a plain literal, the row would
    // end at "1,2".
    std::string nul_late = numbers + "1,2\0,3\n"s + numbers.substr(6);
    std::string crlf = numbers;
    // The insertion pushes the line break to at + 1, so the step of two passes it. A smaller step
    // would find the same break again without end.
    for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    std::string cr_only = numbers;
    for (char& c : cr_only)
        if (c == '\n') c = '\r';
    std::string doubled = "a,b\n";
    // For i = 5 the row is "x""5""y",5 and its label reads x"5"y, so the bytes in the file differ
    // from the value.
    for (int i = 0; i < 100; ++i)
        doubled += "\"x\"\"" + std::to_string(i) + "\"\"y\"," + std::to_string(i) + "\n";
    std::string dates = "d,t\n";
    for (int i = 1; i < 150; ++i)
        dates += "2024-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 31) + "," +
                 std::to_string(i % 24) + ":30\n";
    std::string no_end = numbers.substr(0, numbers.size() - 1);
    // For i = 7 the row is 7;7,5 and its second field reads 7.5 under a decimal comma.
    std::string comma = "a;b\n";
    for (int i = 0; i < 150; ++i) comma += std::to_string(i) + ";" + std::to_string(i) + ",5\n";
    std::string day_first = "d\n";
    // Days stop at 28, which every month has. For i = 12 the value is 13/1/2024, which fits no
    // order that puts the month first.
    for (int i = 1; i < 150; ++i)
        day_first += std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/2024\n";
    std::string grouped_late = "n\n";
    // The one grouped number comes after 150 plain ones, so the blocks before it have seen no
    // grouping.
    for (int i = 0; i < 300; ++i) grouped_late += i == 150 ? "\"1,234\"\n" : "5\n";

    struct Case {
        const char* name;
        std::string csv;
        Options o = {};
        // What the tally must show besides equal surveys: by default some blocks joined, none
        // surveyed again and nothing handed on. A case that no longer takes its way through the
        // blocks fails here even if both surveys agree.
        bool joined = true, again = false, handed_on = false;
    };
    // late_text needs a second survey of some block by itself and with column a left out, but not
    // where "abc" is a marker: the late value of b is then a missing one and turns nothing to
    // text.
    const Case cases[] = {
        {"numbers", numbers},
        {"a column turning text late", late_text, {}, true, true},
        {"a quoted line break across blocks", quoted_break, {}, true, false, true},
        {"blank lines between records", blank_lines},
        {"a row too wide", wide_fault, {}, true, true},
        {"short rows, refused", short_rows, {}, true, true},
        {"short rows, padded", short_rows, with([](Options& o) { o.ragged = true; })},
        {"blank lines as values of one column", one_column, {}, false, false, true},
        {"labels in two-byte letters", accented},
        {"a letter the code page lacks, late", refused_late, {}, true, true},
        {"a NUL byte, late", nul_late, {}, true, false, true},
        {"CRLF", crlf},
        {"CR alone", cr_only, {}, false, false, true},
        {"doubled quotes, held in the spool", doubled},
        {"dates and times", dates, {}, true, true},
        {"dates in a format given", dates, with([](Options& o) {
             o.date_formats = {{"d", "%Y-%m-%d"}};
         }),
         true, true},
        {"no header", numbers, with([](Options& o) { o.input_header = false; })},
        {"a dry run", numbers, with([](Options& o) { o.dry_run = true; })},
        {"no line break at the end", no_end},
        {"numbers grouped from a late one on", grouped_late, {}, true, true},
        {"columns chosen", numbers, with([](Options& o) {
             o.columns = {"c", "a"};
         })},
        {"a column left out", late_text, with([](Options& o) { o.excluded = {"a"}; }), true, true},
        {"a decimal comma", comma, with([](Options& o) {
             o.decimal = DecimalSeparator::comma;
             o.delimiter = ';';
         })},
        {"days first", day_first, with([](Options& o) { o.date_order = DateOrder::dmy; }), true,
         true},
        {"markers of one's own", late_text,
         with([](Options& o) { o.missing = MissingMarkers::from_list("x3,abc"); }), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockTally tally;
        expect_same_in_blocks(c.csv, c.o, tally);
        EXPECT_EQ(tally.joined > 0, c.joined);
        EXPECT_EQ(tally.surveyed_again > 0, c.again);
        EXPECT_EQ(tally.handed_on, c.handed_on);
    }
}

// Each row takes two bytes, so a block of 4096 bytes spans 2048 rows. The 8191 rows that fit below
// a row of names reach to byte 16384, so the first row too many comes after four blocks' worth of
// input.
TEST(BlockSurvey, RowsBeyondTheWorksheetAreRefusedAtTheirLine) {
    const std::string csv = "n\n" + [] {
        std::string rows;
        for (int i = 0; i < 8300; ++i) rows += std::to_string(i % 10) + "\n";
        return rows;
    }();
    BlockTally tally;
    expect_same_in_blocks(csv, {}, tally, 4096);
    EXPECT_GT(tally.surveyed_again, 0u);
    // A tally of its own, since the first already counts blocks surveyed again. Split over
    // worksheets, the same rows break no limit and need no second survey.
    BlockTally split;
    expect_same_in_blocks(csv, with([](Options& o) { o.split = true; }), split, 4096);
    EXPECT_EQ(split.surveyed_again, 0u);
}

// Random tables of every kind of value the survey tells apart, in every
// line break, cut into blocks of every size.
TEST(BlockSurvey, RandomTablesGiveTheSurveyOfOneThread) {
    // Some of these can end a round in a refusal, which must then be the same in both runs:
    // 2024-02-30 is no day of the calendar, \xFF is not UTF-8, and the last entry, the euro sign,
    // is not in the code page.
    const char* values[] = {"1",
                            "-2.5",
                            "007",
                            "\"1,234\"",
                            "12%",
                            "$5",
                            "2024-01-31",
                            "31/01/2024",
                            "2024-02-30",
                            "12:30",
                            "2024-01-31 10:00",
                            "NA",
                            "",
                            ".",
                            "abc",
                            "\xC3\xA9t\xC3\xA9",
                            "\xFF",
                            "1e5",
                            "123456789012345678",
                            "0.5",
                            "\"a,b\"",
                            "\"a\nb\"",
                            "\"q\"\"q\"",
                            "\"1\"",
                            "\xE2\x82\xAC"};
    const char* breaks[] = {"\n", "\r\n"};
    // The standard fixes the sequence of mt19937 for a given seed, and the draws are reduced by %
    // and not by a library's distributions, so the tables are the same on each run. Adding or
    // moving a draw changes the tables after it and with them the counts checked at the end.
    std::mt19937 draw(23);
    std::size_t joined = 0, again = 0, handed_on = 0;
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(draw() % 4);
        const char* line_break = breaks[draw() % 2];
        // Each column mostly of one value, so that types hold for a while.
        std::vector<int> usual(static_cast<std::size_t>(width));
        for (int& u : usual) u = static_cast<int>(draw() % std::size(values));
        std::string csv;
        for (int k = 0; k < width; ++k) csv += (k ? ",h" : "h") + std::to_string(k);
        csv += line_break;
        const int rows = static_cast<int>(draw() % 80);
        for (int r = 0; r < rows; ++r) {
            // About one row in fifty has a field too few, the right number or one too many. In a
            // table of one column a field too few leaves an empty line.
            const int fields = draw() % 50 == 0 ? width - 1 + static_cast<int>(draw() % 3) : width;
            for (int k = 0; k < fields; ++k) {
                // A field beyond the width has no usual value, so it must count as odd; otherwise
                // the index would run past the end of `usual`.
                const bool odd = draw() % 12 == 0 || k >= width;
                const auto u = odd ? draw() % std::size(values)
                                   : static_cast<std::size_t>(usual[static_cast<std::size_t>(k)]);
                csv += (k ? "," : "") + std::string(values[u]);
            }
            csv += draw() % 40 == 0 ? std::string(line_break) + line_break : line_break;
        }
        Options o;
        o.ragged = draw() % 3 == 0;
        o.input_header = draw() % 5 != 0;
        SCOPED_TRACE(round);
        BlockTally tally;
        // Blocks of 1 to 200 bytes, so some are smaller than one row and others span many.
        expect_same_in_blocks(csv, o, tally, 1 + draw() % 200, max_record_bytes);
        joined += tally.joined;
        again += tally.surveyed_again;
        handed_on += tally.handed_on;
    }
    // Every way was taken, many times.
    EXPECT_GT(joined, 1000u);
    EXPECT_GT(again, 100u);
    EXPECT_GT(handed_on, 20u);
}

// A source that fails after its first bytes, as a disk may.
class FailingAfter : public ByteSource {
public:
    // `good` must not exceed the length of the bytes, since read() copies up to that count from
    // them.
    FailingAfter(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}
    // Hands out the good bytes in full, and throws on the call after them. rewind() resets the
    // position and not the limit, so a second reading fails at the same byte.
    std::size_t read(char* into, std::size_t n) override {
        if (at_ >= good_) throw ReadError("cannot read f: Input/output error");
        const std::size_t count = std::min(n, good_ - at_);
        std::copy_n(bytes_.data() + at_, count, into);
        at_ += count;
        return count;
    }
    void rewind() override { at_ = 0; }

private:
    std::string bytes_;
    std::size_t good_;
    std::size_t at_ = 0;
};

// A fault of reading is met where one thread meets it: after the records
// before it, whose own faults come first.
TEST(BlockSurvey, AReadFaultComesInItsPlace) {
    std::string csv = "a,b\n";
    for (int i = 0; i < 40000; ++i) csv += std::to_string(i) + ",1\n";
    std::string nul_first = csv;
    nul_first.insert(nul_first.find('\n', 250000) + 1, "1,2\0\n"s);
    for (const auto& [bytes, fault] :
         {std::pair{csv, std::string("read")}, std::pair{nul_first, std::string("NUL byte")}}) {
        auto outcome = [&, &bytes = bytes](const std::optional<BlockPlan>& blocks) {
            FailingAfter source(bytes, 300000);
            try {
                survey_records(source, Options{}, *make_encoder(default_encoding), thread_plan(4),
                               blocks);
            } catch (const ReadError& e) {
                return std::string("read: ") + e.what();
            } catch (const InputError& e) {
                return describe("f", e);
            }
            return std::string("read whole");
        };
        BlockTally tally;
        const std::string alone = outcome(std::nullopt);
        EXPECT_NE(alone.find(fault), std::string::npos) << alone;
        EXPECT_EQ(outcome(BlockPlan{3, 4096, &tally}), alone);
        EXPECT_GT(tally.joined, 0u);
    }
}

}  // namespace
}  // namespace wk3export
