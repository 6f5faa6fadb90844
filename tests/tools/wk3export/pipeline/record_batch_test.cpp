#include "tools/wk3export/pipeline/record_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {
namespace {

// Owns its strings, so what a record said can be compared after the reader has moved on and its
// source is gone.
struct Seen {
    std::string raw;
    std::vector<std::string> texts;
    std::vector<Position> places;
    bool blank;
};

Seen seen(const Record& r) {
    Seen s{std::string(r.raw), {}, {}, r.blank()};
    for (std::size_t k = 0; k < r.fields.size(); ++k) {
        s.texts.emplace_back(r.fields[k].text);
        // The offset is the field's length, so the place is the one just past its last byte, which
        // depends on each doubled quote and line break before it.
        s.places.push_back(r.where_in(k, r.fields[k].text.size()));
    }
    return s;
}

void expect_same(const Seen& a, const Seen& b, std::size_t i) {
    EXPECT_EQ(a.raw, b.raw) << i;
    EXPECT_EQ(a.texts, b.texts) << i;
    EXPECT_EQ(a.blank, b.blank) << i;
    // Stops the helper here, as the loop indexes both lists by the size of the first.
    ASSERT_EQ(a.places.size(), b.places.size()) << i;
    for (std::size_t k = 0; k < a.places.size(); ++k) {
        EXPECT_EQ(a.places[k].line, b.places[k].line) << i << " " << k;
        EXPECT_EQ(a.places[k].column, b.places[k].column) << i << " " << k;
    }
}

// The copies read as the reader's records did, after the reader has moved
// on: texts with doubled quotes undone, line breaks in quotes, blank
// records, and where each byte stands; a batch reused keeps nothing of the
// one before.
TEST(RecordBatch, CopiesReadAsTheRecords) {
    const std::string csv =
        "a,\"say \"\"hi\"\"\",c\r\n"
        "\n"
        "\"two\nlines\",,\"\"\n"
        "\xC3\xA9t\xC3\xA9,\"\"\"\",x\n"
        "last,\"q\"\"\",\"\"\"\"\"\"\n";
    std::vector<Seen> expected;
    {
        MemorySource source(csv);
        CsvReader reader(source);
        while (const Record* r = reader.next()) expected.push_back(seen(*r));
    }
    // The blank line is a record of its own, while the break inside "two\nlines" ends none.
    ASSERT_EQ(expected.size(), 5u);
    RecordBatch batch;
    for (std::size_t per_batch : {1u, 2u, 5u}) {
        MemorySource source(csv);
        CsvReader reader(source);
        std::size_t i = 0;
        // The index i runs on across batches. Two per batch gives 2, 2 and 1 records; five per
        // batch fills the first one without meeting the end, so a further round finds it with an
        // empty batch.
        for (bool more = true; more;) {
            batch.clear();
            while (batch.size() < per_batch) {
                const Record* r = reader.next();
                if (!r) {
                    more = false;
                    break;
                }
                batch.add(*r);
            }
            Record record;
            for (std::size_t j = 0; j < batch.size(); ++j, ++i) {
                ASSERT_LT(i, expected.size());
                batch.get(j, record);
                expect_same(seen(record), expected[i], i);
            }
        }
        EXPECT_EQ(i, expected.size()) << per_batch;
    }
}

void read_point_numbers(const FieldView* fields, std::size_t count, FieldNumber* numbers,
                        std::string_view readable) {
    read_field_numbers(fields, count, DecimalSeparator::point, numbers, readable);
}

// Every field of a batch read as a number, wherever its record starts in the
// stretches the batch reads them in: each number is its own field's.
TEST(RecordBatch, ReadsEachFieldAsItsOwnNumber) {
    std::string csv;
    for (int r = 0; r < 7; ++r) {
        for (int k = 0; k < 150; ++k) {
            if (k > 0) csv += ',';
            // Field 14 of record 2 is "2014.5" and field 19 is "x2": no number occurs twice, so
            // one taken from a neighbouring field would show.
            csv += k % 10 == 9 ? "x" + std::to_string(r) : std::to_string(r * 1000 + k) + ".5";
        }
        csv += '\n';
    }
    MemorySource source(csv);
    CsvReader reader(source);
    RecordBatch batch;
    while (const Record* r = reader.next()) batch.add(*r);
    batch.read_numbers(read_point_numbers);
    Record record;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch.get(i, record);
        ASSERT_EQ(record.fields.size(), 150u);
        for (std::size_t k = 0; k < record.fields.size(); ++k) {
            const FieldNumber alone =
                read_field_number(record.fields[k].text, DecimalSeparator::point);
            const FieldNumber& read = batch.numbers(i)[k];
            EXPECT_EQ(read.valued, alone.valued) << i << " " << k;
            EXPECT_EQ(read.decimals, alone.decimals) << i << " " << k;
            EXPECT_EQ(read.value, alone.value) << i << " " << k;
        }
    }
}

}  // namespace
}  // namespace wk3export
