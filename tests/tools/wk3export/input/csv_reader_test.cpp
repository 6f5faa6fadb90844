#include "tools/wk3export/input/csv_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pieces_source.h"

namespace wk3export {
namespace {

// Hands out its bytes a few at a time, so that records, line breaks and
// doubled quotes are split between reads at every place.
class TrickleSource : public wk3test::PiecesSource {
public:
    explicit TrickleSource(std::string bytes)
        : PiecesSource(std::move(bytes), [](std::size_t k) { return 1 + k % 3; }) {}
};

// Holds more than its size says, as a file that grew after it was opened:
// the reader sized for the smaller input must read on all the same.
class OutgrownSource : public MemorySource {
public:
    using MemorySource::MemorySource;
    std::optional<std::uint64_t> size() const override { return 1; }
};

// Holds its own copy of the text, so the rows stay usable after the reader and its source are
// gone.
struct ReadField {
    std::string text;
    Position start;
    bool quoted;
};
using ReadRecord = std::vector<ReadField>;

std::vector<ReadRecord> read_from(ByteSource& source, char delimiter) {
    CsvReader reader(source, delimiter);
    std::vector<ReadRecord> out;
    // A null record is the end of the input; bad input leaves this loop by exception.
    while (const Record* r = reader.next()) {
        out.emplace_back();
        for (std::size_t k = 0; k < r->fields.size(); ++k)
            out.back().push_back(
                {std::string(r->fields[k].text), r->where(k), r->fields[k].quoted});
    }
    return out;
}

std::vector<ReadRecord> read_csv(const std::string& bytes, char delimiter = ',') {
    MemorySource whole(bytes);
    return read_from(whole, delimiter);
}

std::vector<std::vector<std::string>> texts(const std::vector<ReadRecord>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const ReadRecord& r : rows) {
        out.emplace_back();
        for (const ReadField& f : r) out.back().push_back(f.text);
    }
    return out;
}

struct Parsed {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> rows;
};

class CsvParses : public testing::TestWithParam<Parsed> {};

TEST_P(CsvParses, IntoTheseFields) {
    EXPECT_EQ(texts(read_csv(GetParam().input)), GetParam().rows);
}

TEST_P(CsvParses, TheSameInPiecesOfAnySize) {
    TrickleSource pieces(GetParam().input);
    EXPECT_EQ(texts(read_from(pieces, ',')), GetParam().rows);
}

TEST_P(CsvParses, TheSameFromAnInputLargerThanItsSizeSaid) {
    OutgrownSource outgrown(GetParam().input);
    EXPECT_EQ(texts(read_from(outgrown, ',')), GetParam().rows);
}

// A record's place in the input, however the reads fell, finds its bytes.
TEST_P(CsvParses, EachRecordKnowsWhereItStandsInTheInput) {
    TrickleSource pieces(GetParam().input);
    CsvReader reader(pieces);
    // `raw` is the record as it stands in the input, with quotes still doubled, and `at` is its
    // offset there in bytes.
    while (const Record* r = reader.next())
        EXPECT_EQ(GetParam().input.substr(r->at, r->raw.size()), r->raw);
}

// LF, CRLF and a lone CR each end a record. A blank line with a record somewhere after it is a
// record of one empty field, but blank lines at the end are dropped, so a blank can be judged only
// by what follows: "a\n1\n\n\r2\n\n" keeps two blanks and loses the last. A quote inside a field
// that did not start with one is plain text, and a byte order mark does not become part of the
// first name.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvParses,
    testing::Values(
        Parsed{"lf", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        Parsed{"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        Parsed{"no_final_newline", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        Parsed{"bom", "\xEF\xBB\xBFname\nx\n", {{"name"}, {"x"}}},
        Parsed{"quoted_comma", "a,b\n\"Smith, J\",2\n", {{"a", "b"}, {"Smith, J", "2"}}},
        Parsed{"doubled_quote", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
        Parsed{
            "newline_in_quotes", "a,b\n\"two\r\nlines\",x\n", {{"a", "b"}, {"two\r\nlines", "x"}}},
        Parsed{"empty_fields", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}},
        Parsed{"empty_quoted", "a,b\n\"\",x\n", {{"a", "b"}, {"", "x"}}},
        Parsed{"trailing_blank_lines", "a\n1\n\n\r\n", {{"a"}, {"1"}}},
        Parsed{"blank_line_inside", "a\n1\n\n\r2\n\n", {{"a"}, {"1"}, {""}, {""}, {"2"}}},
        Parsed{"cr_records", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        Parsed{"only_blank_lines", "\n\r\n", {}}, Parsed{"header_only", "a,b\n", {{"a", "b"}}},
        Parsed{"quote_inside_plain_field", "a\nit\"s\n", {{"a"}, {"it\"s"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, RecordsLongerThanABlock) {
    std::string big(600000, 'x');
    std::string quoted = "\"" + std::string(300000, 'q') + "\"\"" + std::string(300000, 'r') + "\"";
    auto rows = read_csv("a,b\n" + big + "," + quoted + "\r\nend,1\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0].text, big);
    EXPECT_EQ(rows[1][1].text, std::string(300000, 'q') + "\"" + std::string(300000, 'r'));
    EXPECT_EQ(rows[1][1].start.column, 600003);
    EXPECT_EQ(rows[2][0].text, "end");
    EXPECT_EQ(rows[2][0].start.line, 3);
    // Past blocks moved out of the reader's buffer, records still know their place.
    std::string many = "a,b\n";
    for (int i = 0; i < 40000; ++i) many += std::to_string(i) + ",x\n";
    MemorySource source(many);
    OutgrownSource outgrown(many);
    for (ByteSource* from :
         {static_cast<ByteSource*>(&source), static_cast<ByteSource*>(&outgrown)}) {
        CsvReader reader(*from);
        std::size_t records = 0;
        while (const Record* r = reader.next()) {
            ASSERT_EQ(many.substr(r->at, r->raw.size()), r->raw);
            ++records;
        }
        EXPECT_EQ(records, 40001u);
    }
    // A record longer than the buffer a small size gives.
    OutgrownSource long_record("a\n" + big + "\n");
    CsvReader reader(long_record);
    ASSERT_NE(reader.next(), nullptr);
    const Record* r = reader.next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fields[0].text, big);
}

TEST(CsvReader, OtherDelimiter) {
    EXPECT_EQ(texts(read_csv("a;b\n1,5;\"x;y\"\n", ';')),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"1,5", "x;y"}}));
}

TEST(CsvReader, FieldsKnowWhereTheyStart) {
    // The byte order mark takes up no column: "id," is columns 1 to 3 and "name" starts at 4. In
    // the second row the two-byte é counts as one column, so comma and quote are 2 and 3 and the
    // text again starts at 4.
    auto rows = read_csv("\xEF\xBB\xBFid,name\r\n\xC3\xA9,\"Chlo\xC3\xA9\"\n");
    EXPECT_EQ(rows[0][1].start.line, 1);
    EXPECT_EQ(rows[0][1].start.column, 4);
    EXPECT_EQ(rows[1][1].start.line, 2);
    EXPECT_EQ(rows[1][1].start.column, 4);
    EXPECT_TRUE(rows[1][1].quoted);
    EXPECT_FALSE(rows[1][0].quoted);
}

TEST(CsvReader, LinesCountBreaksInsideQuotesAndBlankLines) {
    auto rows = read_csv("a,b\n\"x\ny\rz\r\n\",1\n\n\n2,\"\"\n");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][0].start.line, 6);
    EXPECT_EQ(rows[3][0].start.line, 7);
    EXPECT_EQ(rows[4][1].start.line, 8);
    EXPECT_EQ(rows[4][1].start.column, 4);
}

struct Refused {
    const char* name;
    std::string input;
    int line;
    int column;
    const char* words;
};

class CsvRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CsvRefuses, NamingLineAndColumn) {
    const Refused& r = GetParam();
    try {
        read_csv(r.input);
        // Reached only when nothing was thrown, so an input that is accepted fails the test.
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_TRUE(e.located);
        EXPECT_EQ(e.where.line, r.line);
        EXPECT_EQ(e.where.column, r.column);
        EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
    }
}

// An unterminated quote is reported at the opening quote itself, one column before the field's
// text would start; the other two errors are reported at the offending byte. In the last case the
// quote is the sixth byte but the fourth character. The input with the NUL is given its length of
// 10, as a string made from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CsvRefuses,
    testing::Values(
        Refused{"unterminated_quote", "a,b\n1,\"open\n", 2, 3, "unterminated quote"},
        Refused{"nul_byte", std::string("a,b\n1,x\0y\n", 10), 2, 4, "NUL"},
        Refused{"text_after_closing_quote", "a\n\"x\"y\n", 2, 4, "after a closing quote"},
        Refused{"column_counts_characters", "a,b\n\xC3\xA9\xC3\xA9,\"x\n", 2, 4, "quote"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, PositionsInsideQuotedFields) {
    MemorySource source("h\n\"ab\"\"c\nd\xC3\xA9x\"\n");
    CsvReader reader(source);
    reader.next();
    const Record& r = *reader.next();
    ASSERT_EQ(r.fields[0].text, "ab\"c\nd\xC3\xA9x");
    struct Case {
        std::size_t offset;
        int line, column;
    };
    // Offsets count bytes of the unquoted text, and positions count characters of the input as
    // written. Offset 2 is the quote, written as two in columns 4 and 5, so offset 3 is column 6.
    // Offset 5 is the first byte after the line break, and é fills bytes 6 and 7 but one column,
    // so offset 8 is column 3.
    for (Case c : {Case{0, 2, 2}, Case{2, 2, 4}, Case{3, 2, 6}, Case{5, 3, 1}, Case{6, 3, 2},
                   Case{8, 3, 3}}) {
        Position p = r.where_in(0, c.offset);
        EXPECT_EQ(p.line, c.line) << c.offset;
        EXPECT_EQ(p.column, c.column) << c.offset;
    }
}

// What a reader hands out, as one text: each record's place, bytes and
// fields, and the refusal that ends them, if any.
std::string handed_out(ByteSource& source, std::size_t max_fields, bool bytewise) {
    CsvReader reader(source, ',', max_fields);
    if (bytewise) reader.split_bytewise();
    std::string out;
    auto place = [](Position p) { return std::to_string(p.line) + ":" + std::to_string(p.column); };
    try {
        while (const Record* r = reader.next()) {
            out += "record " + std::to_string(r->at) + " " + place(r->start) + " [" +
                   std::string(r->raw) + "]\n";
            for (std::size_t k = 0; k < r->fields.size(); ++k) {
                const FieldView& f = r->fields[k];
                out += "  " + std::to_string(f.raw_offset) + (f.quoted ? " quoted " : " ") +
                       place(r->where(k)) + " [" + std::string(f.text) + "]\n";
            }
        }
    } catch (const InputError& e) {
        out += "refused " + place(e.where) + " field " + std::to_string(e.field) + " [" +
               e.field_name + "] " + e.what() + "\n";
    }
    return out;
}

// Records of every kind of field, line ends of every kind, now and then a
// byte the reader refuses.
std::string random_csv(std::mt19937& random) {
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    auto some = [&](const char* from, unsigned most) {
        std::string s;
        const std::size_t size = std::strlen(from);
        for (unsigned k = below(most + 1); k > 0; --k)
            s += from[below(static_cast<unsigned>(size))];
        return s;
    };
    std::string csv;
    for (unsigned records = 1 + below(10); records > 0; --records) {
        for (unsigned fields = 1 + below(16); fields > 0; --fields) {
            switch (below(10)) {
                case 0: break;  // empty
                case 1: csv += some("abc \xC3\xA9\t\x01x", 130); break;
                case 2:
                    csv += "\"" + some("q,\r\n\xC3\xA9", 12) + "\"\"" + some("q,\n", 70) + "\"";
                    break;
                case 3: csv += "\"" + some("q,", 90) + "\""; break;
                case 4: csv += "it\"s" + some("x\"", 8); break;
                default: csv += some("-0123456789.", 10); break;
            }
            if (fields > 1) csv += ',';
        }
        const char* ends[] = {"\n", "\r\n", "\r", "\n\n"};
        csv += ends[below(4)];
    }
    switch (below(12)) {
        case 0: csv.insert(below(static_cast<unsigned>(csv.size())), 1, '\0'); break;
        case 1: csv += "1,\"open"; break;
        case 2: csv += "\"closed\"after\n"; break;
        case 3: csv.pop_back(); break;  // no line end after the last record
    }
    return csv;
}

// Fields and line ends at each place around the end of a 64-byte block from
// a record's start, after a header that moves the block against the buffer;
// blocks that end as many fields as the reader has room for.
std::vector<std::string> block_edge_csvs() {
    std::vector<std::string> out;
    for (std::size_t at = 56; at <= 72; ++at)
        for (const char* after : {",y\n", "\n2\n", "\r\nz\n", "\r", ",\"q,\"\"q\"\n", ",\"\"\n",
                                  "\"x,1\n", ",\n", ",,\r\n"}) {
            std::string filler;
            for (std::size_t k = 0; k < at; ++k)
                filler += k % 9 == 8 ? ',' : static_cast<char>('0' + k % 9);
            out.push_back(std::string(at % 5, 'h') + "\n" + filler + after + filler + after);
        }
    // A record longer than a page of short fields, after one of long fields.
    std::string wide = "h\n" + std::string(5000, 'w') + "," + std::string(3000, 'v') + "\n";
    for (int k = 0; k < 900; ++k)
        wide += std::to_string(k * 37 % 1000) + (k % 97 ? "," : ",\"q\",");
    out.push_back(wide + "end\r\n");
    // Blocks of delimiters alone after a record that left the reader room
    // for about 64 fields.
    for (std::size_t room = 60; room <= 70; ++room)
        for (std::size_t commas : {std::size_t{127}, std::size_t{128}, std::size_t{200}})
            out.push_back(std::string(room - 1, ',') + "\n" + std::string(commas, ',') + "\n");
    return out;
}

// Says it is smaller than it is, so that the reader's buffer is a page and
// longer inputs and records fall across its refills.
class SizedPieces : public wk3test::PiecesSource {
public:
    SizedPieces(const std::string& bytes, std::function<std::size_t(std::size_t)> piece)
        : PiecesSource(bytes, std::move(piece)), size_(bytes.size() / 8) {}
    std::optional<std::uint64_t> size() const override { return size_; }

private:
    std::size_t size_;
};

// The 64-byte blocks and the byte loop read every input alike, whole or in
// reads of any size, under the field limit or not.
TEST(CsvReader, BlocksSplitAsTheByteLoop) {
    std::vector<std::string> inputs = block_edge_csvs();
    std::mt19937 random(4180);
    for (int k = 0; k < 300; ++k) inputs.push_back(random_csv(random));
    const std::function<std::size_t(std::size_t)> pieces[] = {
        [](std::size_t) { return std::size_t{1} << 20; },
        [](std::size_t k) { return 1 + k % 3; },
        [](std::size_t) { return std::size_t{64}; },
        [](std::size_t k) { return 61 + k % 7; },
    };
    for (std::size_t n = 0; n < inputs.size(); ++n)
        for (std::size_t max_fields : {unlimited_fields, std::size_t{5}})
            for (std::size_t p = 0; p < std::size(pieces); ++p) {
                if (p == 1 && n % 4 != 0) continue;  // a few bytes a read: slow, so some inputs
                SizedPieces bytewise(inputs[n], pieces[p]), wide(inputs[n], pieces[p]);
                const std::string expected = handed_out(bytewise, max_fields, true);
                ASSERT_EQ(handed_out(wide, max_fields, false), expected)
                    << "input " << n << " pieces " << p << " fields " << max_fields;
            }
}

}  // namespace
}  // namespace wk3export

namespace wk3export {
namespace {

// A header, then one line of `size` bytes: `filler` throughout, made on the
// fly, counting what the reader took.
class LongLineSource : public ByteSource {
public:
    LongLineSource(std::string head, char filler, std::size_t size)
        : head_(std::move(head)), filler_(filler), size_(size) {}
    // Fills the whole request until the line runs out, then returns 0 for the end of the input. No
    // line break follows the filler, so the reader cannot find an end to the record early on.
    std::size_t read(char* into, std::size_t n) override {
        std::size_t count = 0;
        for (; count < n && at_ < head_.size() + size_; ++count, ++at_)
            into[count] = at_ < head_.size() ? head_[at_] : filler_;
        return count;
    }
    void rewind() override { at_ = 0; }
    std::size_t taken() const { return at_; }

private:
    std::string head_;
    char filler_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Refused where the limit is passed, without the rest of the line read in.
TEST(CsvReader, ColumnAndRecordLimitsHoldOnAnyLine) {
    // A row of commas makes empty fields, the k-th starting at column k, so the first one too many
    // is at column 257. A record that is too long is reported at its start, column 1, because no
    // single byte of it is wrong.
    const struct {
        const char* name;
        char filler;
        int column;
        const char* words;
    } cases[] = {
        {"commas", ',', 257, "more than 256 fields"},
        {"one_field", 'x', 1, "a record of more than 4 MiB"},
        {"quoted_field", '"', 1, "a record of more than 4 MiB"},
    };
    for (const auto& c : cases) {
        // The quote is just a mark for the third case: the opening quote goes into the head and
        // the filler becomes 'q'. That quote is never closed, yet the size limit must be reported,
        // not the missing quote.
        LongLineSource source(c.filler == '"' ? "a\n\"" : "a\n", c.filler == '"' ? 'q' : c.filler,
                              3 * max_record_bytes);
        CsvReader reader(source);
        ASSERT_NE(reader.next(), nullptr);
        try {
            reader.next();
            ADD_FAILURE() << c.name << " accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.where.line, 2) << c.name;
            EXPECT_EQ(e.where.column, c.column) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        // The line is three times the limit, so staying within twice the limit shows that the
        // reader stopped before taking it all in.
        EXPECT_LE(source.taken(), 2 * max_record_bytes) << c.name;
    }
}

TEST(CsvReader, TheLimitsThemselvesAreRead) {
    std::string widest;
    for (int k = 0; k < 256; ++k) widest += (k ? ",f" : "f") + std::to_string(k);
    // Three bytes below the limit, not counting the line break, and as a single field. The header
    // before it has exactly 256 fields, where the test above sees the 257th refused.
    const std::string longest(max_record_bytes - 3, 'x');
    MemorySource source(widest + "\n" + longest + "\n");
    CsvReader reader(source);
    const Record* r = reader.next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fields.size(), 256u);
    r = reader.next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fields[0].text.size(), longest.size());
}

}  // namespace
}  // namespace wk3export
