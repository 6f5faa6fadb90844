#include "tools/wk3export/plan/csv_plan.h"
#include "tools/wk3export/convert/csv_rows.h"
#include "tools/wk3export/pipeline/cores.h"
#include "tools/wk3export/plan/host_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

namespace wk3export {
namespace {

// Every thread either pass may take.
const ThreadPlan all_threads = thread_plan(4);

// What both passes made of a CSV file.
struct Built {
    DataSet data_set;
    int calendar_columns = 0;
    std::vector<std::pair<Position, std::string>> warnings;
};

// Pass two, from what pass one kept (`kept`) or from the file alone.
Built second_pass(ByteSource& source, const CsvPlan& plan, const Options& o,
                  const ThreadPlan& threads, const TextEncoder& encoder, const CellSpool* kept) {
    Built out{plan.data_set, plan.calendar_columns, {}};
    CsvRows rows(
        source, plan.conversions(), plan.rows, o, threads, encoder,
        [&](const InputError& warning) {
            out.warnings.emplace_back(warning.where, warning.what());
        },
        plan.input_fields, kept);
    std::vector<standin::Value> row;
    while (rows.next(row)) out.data_set.rows.push_back(row);
    EXPECT_EQ(out.data_set.rows.size(), plan.rows);
    return out;
}

void expect_same_rows(const Built& a, const Built& b) {
    ASSERT_EQ(a.data_set.rows.size(), b.data_set.rows.size());
    for (std::size_t i = 0; i < a.data_set.rows.size(); ++i) {
        const auto& x = a.data_set.rows[i];
        const auto& y = b.data_set.rows[i];
        ASSERT_EQ(x.size(), y.size()) << "row " << i;
        for (std::size_t k = 0; k < x.size(); ++k) {
            EXPECT_EQ(x[k].is_text, y[k].is_text) << i << "," << k;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(x[k].num),
                      std::bit_cast<std::uint64_t>(y[k].num))
                << i << "," << k;
            EXPECT_EQ(x[k].bytes, y[k].bytes) << i << "," << k;
            EXPECT_EQ(x[k].length, y[k].length) << i << "," << k;
        }
    }
    ASSERT_EQ(a.warnings.size(), b.warnings.size());
    for (std::size_t w = 0; w < a.warnings.size(); ++w) {
        EXPECT_EQ(a.warnings[w].first.line, b.warnings[w].first.line) << a.warnings[w].second;
        EXPECT_EQ(a.warnings[w].first.column, b.warnings[w].first.column) << a.warnings[w].second;
        EXPECT_EQ(a.warnings[w].second, b.warnings[w].second);
    }
}

// Both passes over the CSV, the rows kept. When pass one kept the cells (and
// `kept` allows their use), pass two made from them gives what reading the
// file again gives.
Built build_with(ByteSource& source, const Options& o, const TextEncoder& encoder, bool kept = true,
                 const ThreadPlan& threads = all_threads) {
    CsvPlan plan = survey_csv(source, o, encoder, threads);
    set_host_settings(o, plan.rows, plan.data_set);
    if (!kept || !plan.spool) return second_pass(source, plan, o, threads, encoder, nullptr);
    Built out = second_pass(source, plan, o, threads, encoder, plan.spool.get());
    expect_same_rows(out, second_pass(source, plan, o, threads, encoder, nullptr));
    return out;
}

std::string rows_of(int n, const std::string& header, const std::string& row = "1\n") {
    std::string s = header;
    for (int i = 0; i < n; ++i) s += row;
    return s;
}

std::string columns_of(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ",c" : "c") + std::to_string(i);
    return s + "\n";
}

Built build(const std::string& csv, const Options& o = Options{}) {
    MemorySource source(csv);
    return build_with(source, o, *make_encoder(default_encoding));
}

// Pass one keeps the cells for pass two wherever each number it kept stays
// a number; build() holds the rows made from them to those of a second
// reading, texts, numbers, missing values and warnings alike.
TEST(CsvDataSet, KeptCellsGiveTheRowsOfASecondReading) {
    const std::string long_label(3000, 'x');
    struct Case {
        const char* name;
        std::string csv;
        std::function<void(Options&)> set = [](Options&) {};
        bool kept = true;
    };
    const Case cases[] = {
        {"numbers_and_labels", "a,b\n1,x\n-2.5,y\n"},
        {"quotes_doubled_and_delimiters_quoted",
         "a,b\n1,\"say \"\"hi\"\"\"\n2,\"x,y\"\n\"3\",\"\"\"\"\n"},
        {"short_rows_padded", "a,b,c\n1,2\n3,4,5\n", [](Options& o) { o.ragged = true; }},
        {"blank_lines_of_one_column", "a\n1\n\n2\n"},
        {"mark_and_crlf",
         "\xEF\xBB\xBF"
         "a,b\r\n1,x\r\n2,y\r\n"},
        {"numbers_read_whole",
         "a\n1e5\n1234567890123456\n0.1000000000000000055511151231257827\n-0\n"},
        {"integers_too_long_for_a_number", "a\n1\n12345678901234567890\n", [](Options&) {}, false},
        {"markers_among_numbers", "a,b\n1,NA\n2,3\n"},
        {"decimal_comma", "a;b\n1,5;x\n2;y\n",
         [](Options& o) {
             o.decimal = DecimalSeparator::comma;
             o.delimiter = ';';
         }},
        {"rows_kept_by_max_rows", "a\n1\n2\n3\n", [](Options& o) { o.row_limit = 2; }},
        {"label_cut", "a,b\n" + long_label + ",1\n"},
        // Past a small input the rows are made ahead on a thread of their own.
        {"labels_past_a_small_input", rows_of(8000, "a,b\n", "1,abcdefghi\n")},
        {"labels_cut_past_a_small_input", rows_of(30, "a,b\n", long_label + ",1\n")},
        {"no_header_line", "1,2\n3,4\n", [](Options& o) { o.input_header = false; }},
        {"dates_and_times", "d,t\n2024-01-02,12:30\n2024-02-29,23:59:59\n"},
        {"rows_beyond_a_worksheet_split", rows_of(8300, "a,b\n", "1.5,x\n"),
         [](Options& o) { o.split = true; }},
        {"numbers_then_text", "a\n1\n2\nx\n", [](Options&) {}, false},
        {"numbers_typed_as_text", "a\n1\n2\n",
         [](Options& o) {
             o.types = {{"a", "C"}};
         },
         false},
        {"numbers_as_dates", "d\n20240102\n20240103\n",
         [](Options& o) {
             o.date_formats = {{"d", "%Y%m%d"}};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        c.set(o);
        MemorySource source(c.csv);
        auto encoder = make_encoder(default_encoding);
        EXPECT_EQ(survey_csv(source, o, *encoder, all_threads).spool != nullptr, c.kept);
        source.rewind();
        const Built all = build_with(source, o, *encoder);
        // The passes take other threads on fewer cores, and make the same rows.
        for (std::size_t cores : {1, 2}) {
            SCOPED_TRACE(cores);
            source.rewind();
            expect_same_rows(build_with(source, o, *encoder, true, thread_plan(cores)), all);
        }
    }
}

#if defined(__linux__)
std::size_t threads_running() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The second pass makes its rows on a thread of its own only where that
// pays: past a small input (where the kept records end decides, on either
// side of 64 KiB, when the input's size is not known ahead: standard input),
// and, without the kept cells (a choice of columns), only beside another core.
TEST(CsvDataSet, RowsAreMadeOnAThreadOnlyWhereItPays) {
    struct Case {
        const char* name;
        std::size_t cores;
        int rows;  // of 12 bytes, after "a,b\n": the last record ends at 4 + 12 rows
        bool size_known, columns_chosen, thread;
    };
    const Case cases[] = {
        {"three_rows", 2, 3, false, false, false},
        {"ending_a_row_short_of_64_KiB", 2, 5460, false, false, false},
        {"ending_at_64_KiB", 2, 5461, false, false, true},
        {"far_beyond", 2, 8000, false, false, true},
        {"chosen_on_one_core", 1, 8000, true, true, false},
        {"chosen_small_input", 2, 3, true, true, false},
        {"chosen_on_two_cores", 2, 8000, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        if (c.columns_chosen) o.columns = {"b"};
        const std::string csv = rows_of(c.rows, "a,b\n", "1,abcdefghi\n");
        const ThreadPlan threads = thread_plan(
            c.cores, c.size_known ? std::optional<std::uint64_t>(csv.size()) : std::nullopt);
        MemorySource source(csv);
        auto encoder = make_encoder(default_encoding);
        CsvPlan plan = survey_csv(source, o, *encoder, threads);
        set_host_settings(o, plan.rows, plan.data_set);
        ASSERT_EQ(plan.spool == nullptr, c.columns_chosen);
        const std::size_t before = threads_running();
        CsvRows rows(
            source, plan.conversions(), plan.rows, o, threads, *encoder, [](const InputError&) {},
            plan.input_fields, plan.spool.get());
        std::vector<standin::Value> row;
        ASSERT_TRUE(rows.next(row));
        EXPECT_EQ(threads_running() > before, c.thread);
        ASSERT_EQ(row.size(), c.columns_chosen ? 1u : 2u);
        EXPECT_EQ(row.back().bytes.substr(0, 9), "abcdefghi");
        std::size_t made = 1;
        while (rows.next(row)) ++made;
        EXPECT_EQ(made, static_cast<std::size_t>(c.rows));
    }
}
#endif

TEST(CsvDataSet, NothingIsKeptForADryRun) {
    Options o;
    o.dry_run = true;
    MemorySource source("a\n1\n");
    EXPECT_EQ(survey_csv(source, o, *make_encoder(default_encoding), all_threads).spool, nullptr);
}

TEST(CsvDataSet, ColumnsAndValuesInTheHostsForm) {
    Built out = build(
        "id,name,born,start,stamp\n"
        "1,Chlo\xC3\xA9,1960-01-02,12:00,1960-01-01T12:00\n"
        ",Z\xC3\xBCrich AG,,,\n");
    const DataSet& ds = out.data_set;
    ASSERT_EQ(ds.columns.size(), 5u);
    EXPECT_TRUE(ds.names_row);
    EXPECT_EQ(ds.rows_expected, 2);
    EXPECT_EQ(out.calendar_columns, 3);

    const auto& c = ds.columns;
    EXPECT_EQ(c[0].type, 'N');
    EXPECT_EQ(c[0].length, 8);
    EXPECT_EQ(c[1].type, 'C');
    EXPECT_EQ(c[1].length, 9);  // "Zürich AG" in CP850 bytes
    EXPECT_EQ(c[2].format, "DATE");
    EXPECT_EQ(c[3].format, "TIME");
    EXPECT_EQ(c[4].format, "DATETIME");

    const auto& r0 = ds.rows[0];
    EXPECT_EQ(r0[0].num, 1.0);
    EXPECT_EQ(r0[1].bytes, std::string("Chlo\x82    ", 9));
    EXPECT_EQ(r0[1].length, 5);
    EXPECT_EQ(r0[2].num, 1.0);
    EXPECT_EQ(r0[3].num, 43200.0);
    EXPECT_EQ(r0[4].num, 43200.0);
    const auto& r1 = ds.rows[1];
    EXPECT_TRUE(std::isnan(r1[0].num));
    EXPECT_TRUE(std::isnan(r1[2].num));
    EXPECT_TRUE(std::isnan(r1[3].num));
    EXPECT_EQ(r1[1].length, 9);
}

TEST(CsvDataSet, SettingsOfTheCommandLine) {
    Options o;
    o.names_row = false;
    o.announce_rows = false;
    o.na = true;
    o.host_options = {{"X", "1"}};
    o.types = {{"code", "C"}};
    o.formats = {{"amount", "comma.2"}, {"when", "dd/mm/yy"}};
    Built out = build("code,amount,when\n007,1234.5,2024-05-06\n", o);
    const DataSet& ds = out.data_set;
    EXPECT_FALSE(ds.names_row);
    EXPECT_EQ(ds.rows_expected, -1);
    EXPECT_EQ(ds.options, (Assignments{{"X", "1"}}));
    EXPECT_EQ(ds.columns[0].type, 'C');
    EXPECT_EQ(ds.rows[0][0].bytes, "007");
    EXPECT_EQ(ds.columns[1].format_type, 4);
    EXPECT_EQ(ds.columns[1].decimals, 2);
    EXPECT_EQ(ds.columns[2].format, "DATE");
    EXPECT_EQ(ds.columns[2].special, 0x7A + 16);
}

// Empty cells are the default: the host option that leaves missing numbers
// out, and empty labels that the engine leaves out under any option.
TEST(CsvDataSet, EmptyFieldsGiveNoCell) {
    const std::string csv = "n,t\n,\n1,ab\n";
    Built plain = build(csv);
    EXPECT_EQ(plain.data_set.options, (Assignments{{"SS_MISS", "NULLS"}}));
    Options na;
    na.na = true;
    Built with_na = build(csv, na);
    EXPECT_TRUE(with_na.data_set.options.empty());
    for (const Built* out : {&plain, &with_na}) {
        EXPECT_EQ(out->data_set.rows[0][1].bytes, std::string("\0 ", 2));
        EXPECT_EQ(out->data_set.rows[0][1].length, 0);
        EXPECT_EQ(out->data_set.rows[1][1].bytes, "ab");
    }
}

TEST(CsvDataSet, LetterNamesForAnInputWithoutHeader) {
    Options no_header;
    no_header.input_header = false;
    Built out = build("1,x,y\n2,z,w\n", no_header);
    ASSERT_EQ(out.data_set.columns.size(), 3u);
    EXPECT_EQ(out.data_set.columns[0].name, "A");
    EXPECT_EQ(out.data_set.columns[2].name, "C");
    ASSERT_EQ(out.data_set.rows.size(), 2u);
    EXPECT_EQ(out.data_set.rows[0][0].num, 1.0);
    EXPECT_EQ(out.data_set.rows[1][1].bytes, "z");
    try {
        build(columns_of(257), no_header);
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.where.column, 1 + static_cast<int>(columns_of(256).size()));
    }
}

TEST(CsvDataSet, LongLabelsAreCutWithAWarningPerCell) {
    std::string big(2100, 'x');
    Built out = build("t\nshort\n" + big + "\n" + big + "\n");
    EXPECT_EQ(out.data_set.columns[0].length, 2032);
    EXPECT_EQ(out.data_set.rows[1][0].length, 2032);
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0].first.line, 3);
    EXPECT_EQ(out.warnings[1].first.line, 4);
    EXPECT_NE(out.warnings[0].second.find("2100"), std::string::npos);
}

TEST(CsvDataSet, RowLimitsOfTheWorksheet) {
    Options no_header;
    no_header.names_row = false;
    EXPECT_NO_THROW(build(rows_of(8191, "a\n")));
    EXPECT_NO_THROW(build(rows_of(8192, "a\n"), no_header));
    EXPECT_THROW(build(rows_of(8192, "a\n")), InputError);
    EXPECT_THROW(build(rows_of(8193, "a\n"), no_header), InputError);
    EXPECT_NO_THROW(build(columns_of(256)));
}

TEST(CsvDataSet, NameLengthCountsConvertedBytes) {
    std::string e21;
    for (int i = 0; i < 21; ++i) e21 += "\xC3\xA9";  // 42 bytes of UTF-8, 21 of CP850
    EXPECT_EQ(build(e21 + "\n1\n").data_set.columns[0].name, std::string(21, '\x82'));
    Options raw;
    raw.encoding = "none";
    MemorySource source(e21 + "\n1\n");
    EXPECT_THROW(build_with(source, raw, *make_encoder("none")), InputError);
}

struct Refused {
    const char* name;
    std::string csv;
    int line;
    int column;  // 0: the line as a whole
    int field;   // counted from 1; 0: none
    const char* field_name;
    const char* words;
};

class CsvDataSetRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CsvDataSetRefuses, NamingLineAndField) {
    const Refused& r = GetParam();
    try {
        build(r.csv);
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.where.line, r.line) << e.what();
        EXPECT_EQ(e.where.column, r.column) << e.what();
        EXPECT_EQ(e.field, r.field) << e.what();
        EXPECT_EQ(e.field_name, r.field_name) << e.what();
        EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, CsvDataSetRefuses,
    testing::Values(
        Refused{"empty", "", 1, 0, 0, "", "empty"},
        Refused{"only_bom", "\xEF\xBB\xBF", 1, 0, 0, "", "empty"},
        Refused{"only_blank_lines", "\n\r\n", 1, 0, 0, "", "empty"},
        Refused{"too_many_fields", "a,b\n1,2\n1,2,3\n", 3, 5, 3, "", "3 fields"},
        Refused{"too_few_fields", "a,b\n1,2\n1\n", 3, 0, 2, "b", "1 field,"},
        Refused{"too_few_after_a_blank_line", "a,b\n\n1\n", 3, 0, 2, "b", "--ragged"},
        // The fault of the file as a whole before the first faulty value.
        Refused{"field_count_before_value", "d\n2100-01-01\n1,2\n", 3, 3, 2, "", "fields"},
        Refused{"field_count_before_name", "a,a\n1,2,3\n", 2, 5, 3, "", "fields"},
        Refused{"too_many_columns", columns_of(257), 1,
                1 + static_cast<int>(columns_of(256).size()), 257, "c256", "256"},
        Refused{"too_many_rows", rows_of(8192, "a\n"), 8193, 0, 0, "", "8191"},
        Refused{"long_name", "ok," + std::string(41, 'n') + "\n1,2\n", 1, 4, 2,
                "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "40 bytes"},
        Refused{"duplicate_name", "Age,x,AGE\n1,2,3\n", 1, 7, 3, "AGE", "twice"},
        Refused{"date_before_1900", "d\n2000-01-01\n1899-12-31\n", 3, 1, 1, "d",
                "1900-01-01 to 2099-12-31"},
        Refused{"date_after_2099", "d\n2100-01-01\n", 2, 1, 1, "d", "outside"},
        Refused{"datetime_after_2099", "d\n2100-01-01T00:00\n", 2, 1, 1, "d", "outside"},
        Refused{"unmappable", "name\n\"ab\"\"\xE2\x82\xAC\"\n", 2, 6, 1, "name", "U+20AC"},
        Refused{"invalid_utf8", "n\xC3\n1\n", 1, 2, 1, "n\xC3", "invalid UTF-8"},
        Refused{"invalid_utf8_after_unmappable", "n\n\xE2\x82\xAC\xC3\n", 2, 2, 1, "n",
                "invalid UTF-8"},
        // Columns in order, each from its first row: the first column's
        // fault comes first though it stands lower in the file.
        Refused{"first_column_first", "a,b\n2000-01-01,2100-01-01\n2100-01-01,2000-01-01\n", 3, 1,
                1, "a", "2100-01-01"},
        Refused{"label_fault_in_column_order", "a,b\n1,\xE2\x82\xAC\n\xE2\x82\xAC,1\n", 3, 1, 1,
                "a", "U+20AC"},
        Refused{"name_before_rows", rows_of(9000, "a,A\n", "1,2\n"), 1, 3, 2, "A", "twice"},
        Refused{"almost_dates", "n,d\n1,2024-01-31\n2,2024-02-30\n", 3, 3, 2, "d", "no real date"},
        Refused{"quote_in_a_named_field", "a,b\n1,\"x\"y\n", 2, 6, 2, "b", "closing quote"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blank lines are no rows, except in a file of one column, where a blank
// line is the only way to write a missing value without quotes.
TEST(CsvDataSet, BlankLinesAreSkippedWhereTheyCannotBeValues) {
    Built two = build("\na,b\n\n1,2\n\r\n3,4\n\n");
    ASSERT_EQ(two.data_set.rows.size(), 2u);
    EXPECT_EQ(two.data_set.rows[1][0].num, 3);
    Built one = build("a\n1\n\n2\n\n");
    ASSERT_EQ(one.data_set.rows.size(), 3u);
    EXPECT_TRUE(std::isnan(one.data_set.rows[1][0].num));
}

// --ragged: the fields a short row lacks are missing values; a long row
// stays an error.
TEST(CsvDataSet, RaggedRowsArePaddedWithMissingValues) {
    Options o;
    o.ragged = true;
    MemorySource source("n,t,u\n1,a,b\n2\n3,c\n");
    CsvPlan plan = survey_csv(source, o, *make_encoder(default_encoding), all_threads);
    EXPECT_EQ(plan.warnings, std::vector<std::string>{"warning: 2 short rows padded with missing "
                                                      "values (the first on line 3)"});
    source.rewind();
    Built out = build_with(source, o, *make_encoder(default_encoding));
    ASSERT_EQ(out.data_set.rows.size(), 3u);
    EXPECT_EQ(out.data_set.rows[1][0].num, 2);
    EXPECT_EQ(out.data_set.rows[1][1].length, 0);
    EXPECT_EQ(out.data_set.rows[2][1].bytes, "c");
    EXPECT_EQ(out.data_set.rows[2][2].length, 0);
    MemorySource longer("n,t\n1,a,b\n");
    EXPECT_THROW(survey_csv(longer, o, *make_encoder(default_encoding), all_threads), InputError);
}

// Read a second time, a file that no longer is what the first pass read,
// and that has no sum of its bytes to tell (a file's has: ChangedFile in
// byte_source_test.cpp): what the second reading finds refused in its place.
class ChangingSource : public ByteSource {
public:
    ChangingSource(std::string first, std::string later)
        : now_(std::move(first)), later_(std::move(later)) {}
    std::size_t read(char* into, std::size_t n) override { return now_.read(into, n); }
    void rewind() override { now_ = std::move(later_); }

private:
    MemorySource now_;
    MemorySource later_;
};

TEST(CsvDataSet, AFileChangedBetweenThePassesIsRefused) {
    const struct {
        const char* name;
        std::string later;
        int line;
    } cases[] = {
        {"fewer_rows", "n,t\n1,a\n", 0},
        {"no_longer_a_number", "n,t\n1,a\nx,b\n", 3},
        {"longer_label", "n,t\n1,a\n2,bbb\n", 3},
        {"more_fields", "n,t\n1,a,c\n2,b\n", 2},
    };
    for (const auto& c : cases) {
        ChangingSource source("n,t\n1,a\n2,b\n", c.later);
        try {
            build_with(source, Options{}, *make_encoder(default_encoding), false);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("changed"), std::string::npos) << e.what();
            EXPECT_EQ(e.located ? e.where.line : 0, c.line) << c.name;
        }
    }
}

// A file of many batches, each pass read ahead on threads of its own: every
// row in order, each cut label's warning once and in its place, and a value
// the second pass finds changed near the end refused at its line, after the
// rows before it.
TEST(CsvDataSet, ManyBatchesKeepRowsWarningsAndFaultsInTheirPlaces) {
    const std::string long_text(3000, 'y');
    const std::set<int> cut = {7, 1500, 3999, 5000};
    auto file = [&](int changed_row) {
        std::string s = "n,x,t\n";
        for (int i = 0; i < 6000; ++i) {
            // Appended piece by piece: GCC 12 at -O3 misreads "," + ... as an
            // overlapping copy (a false -Wrestrict).
            s += i == changed_row ? "x" : std::to_string(i);
            s += ',';
            s += std::to_string(i);
            s += ".25,";
            if (cut.count(i)) {
                s += long_text;
            } else {
                s += 't';
                s += std::to_string(i);
            }
            s += '\n';
        }
        return s;
    };
    MemorySource whole(file(-1));
    const Built out = build_with(whole, Options{}, *make_encoder(default_encoding));
    ASSERT_EQ(out.data_set.rows.size(), 6000u);
    for (int i = 0; i < 6000; i += 997) {
        EXPECT_EQ(out.data_set.rows[i][0].num, i);
        EXPECT_EQ(out.data_set.rows[i][1].num, i + 0.25);
    }
    ASSERT_EQ(out.warnings.size(), cut.size());
    auto line = cut.begin();
    for (const auto& [at, text] : out.warnings) EXPECT_EQ(at.line, *line++ + 2) << text;

    ChangingSource changed(file(-1), file(5800));
    std::vector<standin::Value> row;
    std::size_t rows_before = 0;
    try {
        const Options o;
        const auto encoder = make_encoder(default_encoding);
        CsvPlan plan = survey_csv(changed, o, *encoder, all_threads);
        CsvRows rows(changed, plan.conversions(), plan.rows, o, all_threads, *encoder,
                     [](const InputError&) {});
        while (rows.next(row)) ++rows_before;
        ADD_FAILURE() << "the changed file was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.where.line, 5802) << e.what();
    }
    EXPECT_EQ(rows_before, 5800u);
}

TEST(CsvDataSet, TypeAndFormatMisuse) {
    Options n;
    n.types = {{"a", "N"}};
    try {
        build("a\n1\nx1\n", n);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.where.line, 3);
        EXPECT_NE(std::string(e.what()).find("not a number"), std::string::npos);
    }
    Options unknown;
    unknown.types = {{"nope", "C"}};
    EXPECT_THROW(build("a\n1\n", unknown), UsageError);
    Options wrong_kind;
    wrong_kind.formats = {{"a", "time"}};
    EXPECT_THROW(build("a\n2024-01-01\n", wrong_kind), UsageError);
    Options numbers_as_dates;
    numbers_as_dates.formats = {{"a", "date"}};
    Built out = build("a\n0\n", numbers_as_dates);
    EXPECT_EQ(out.data_set.columns[0].format, "DATE");
    EXPECT_EQ(out.calendar_columns, 1);
}

}  // namespace
}  // namespace wk3export
