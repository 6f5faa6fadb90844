#include "tools/wk3export/input/byte_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tools/wk3export/convert/csv_rows.h"
#include "tools/wk3export/input/byte_checksum.h"
#include "tools/wk3export/plan/csv_plan.h"

namespace wk3export {
namespace {

namespace fs = std::filesystem;

// `piece` must be above zero, or `at` never moves on. The last piece is cut to what is left: 10
// bytes by 4 go in as 4, 4 and 2.
ByteChecksum sum_in_pieces(const std::string& bytes, std::size_t piece) {
    ByteChecksum sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        sum.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return sum;
}

TEST(ByteChecksum, TheSameHoweverTheBytesArrive) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += std::to_string(i * 7919) + ",";
    const ByteChecksum whole = sum_in_pieces(bytes, bytes.size());
    // Pieces just below, at and just above 32 bytes move the cuts through the data in different
    // ways, as do very short ones.
    for (std::size_t piece : {1u, 3u, 31u, 32u, 33u, 4096u}) {
        EXPECT_TRUE(sum_in_pieces(bytes, piece) == whole) << piece;
        EXPECT_EQ(sum_in_pieces(bytes, piece).value(), whole.value()) << piece;
    }
    EXPECT_EQ(whole.length(), bytes.size());
}

TEST(ByteChecksum, AnyChangeOfTheBytesShows) {
    const std::string bytes =
        "n,t\n1,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n2,bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n";
    const std::uint64_t before = sum_in_pieces(bytes, 7).value();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // Flips the lowest bit, so one bit in the whole text differs: 'a' (0x61) becomes 0x60.
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(sum_in_pieces(changed, 7).value(), before) << at;
    }
    // The rows swapped: the same bytes in another order.
    const std::string swapped =
        "n,t\n2,bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n1,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n";
    EXPECT_NE(sum_in_pieces(swapped, 7).value(), before);
    EXPECT_FALSE(sum_in_pieces(bytes + "\n", 7) == sum_in_pieces(bytes, 7));
}

// Bytes in memory that count what each pass reads.
class CountedSource : public MemorySource {
public:
    using MemorySource::MemorySource;
    std::size_t read(char* into, std::size_t n) override {
        const std::size_t got = MemorySource::read(into, n);
        read_ += got;
        return got;
    }
    void rewind() override {
        MemorySource::rewind();
        read_ = 0;
    }
    void check_unchanged() override { checked_ = "unchanged"; }
    void check_same_file() override { checked_ = "same file"; }
    std::size_t read_ = 0;
    std::string checked_;
};

// The second pass reads the input again only for the texts it writes; the
// values it makes are the same either way.
TEST(SecondPass, ReadsTheInputAgainOnlyForTexts) {
    const struct {
        const char* name;
        std::string csv;
        bool read_again;
    } cases[] = {
        {"numbers", "a,b\n1,2\n3.5,-4\n", false},
        {"numbers and empty cells", "a,b\n1,\n,2.5\n", false},
        {"a label", "a,b\n1,x\n2,y\n", true},
        {"a quoted empty field", "a,b\n1,\"\"\n2,3\n", true},
        {"a missing marker", "a,b\n1,NA\n2,3\n", true},
    };
    for (const auto& c : cases) {
        Options o;
        auto encoder = make_encoder(default_encoding);
        std::vector<std::string> values[2];  // each row's, made from the kept cells and not
        for (bool kept : {true, false}) {
            CountedSource source(c.csv);
            CsvPlan plan = survey_csv(source, o, *encoder, thread_plan(4));
            ASSERT_TRUE(plan.spool) << c.name;
            CsvRows rows(
                source, plan.conversions(), plan.rows, o, thread_plan(4), *encoder,
                [](const InputError&) {}, plan.input_fields, kept ? plan.spool.get() : nullptr);
            std::vector<standin::Value> row;
            while (rows.next(row)) {
                std::string said;
                for (const standin::Value& v : row)
                    said += v.is_text           ? "'" + v.bytes + "' "
                            : std::isnan(v.num) ? std::string("missing ")
                                                : std::to_string(v.num) + " ";
                values[kept].push_back(said);
            }
            if (!kept) continue;
            EXPECT_EQ(source.read_ > 0, c.read_again) << c.name;
            EXPECT_EQ(source.checked_, c.read_again ? "unchanged" : "same file") << c.name;
        }
        EXPECT_EQ(values[0].size(), 2u) << c.name;
        EXPECT_EQ(values[0], values[1]) << c.name;
    }
}

// Both passes over a real file, with `change` done to it between them; what
// the second pass makes of it, made from the cells the first kept and made
// by reading the file again.
class ChangedFile : public testing::Test {
protected:
    std::vector<std::string> both_passes(const std::function<void(const fs::path&)>& change) {
        return {one_pass_two(change, true), one_pass_two(change, false)};
    }
    std::string one_pass_two(const std::function<void(const fs::path&)>& change, bool kept) {
        const fs::path file = dir_.path() / "in.csv";
        wk3test::write_file(file, original);
        Options o;
        o.input = file.string();
        auto encoder = make_encoder(default_encoding);
        try {
            std::unique_ptr<ByteSource> source = open_input(file.string());
            CsvPlan plan = survey_csv(*source, o, *encoder, thread_plan(4));
            if (kept && !plan.spool) return "no cells kept";
            change(file);
            CsvRows rows(
                *source, plan.conversions(), plan.rows, o, thread_plan(4), *encoder,
                [](const InputError&) {}, plan.input_fields, kept ? plan.spool.get() : nullptr);
            std::vector<standin::Value> row;
            while (rows.next(row)) {}
        } catch (const std::exception& e) {
            return e.what();
        }
        return "accepted";
    }
    // The bytes replaced where they stand, the time of the last change put back.
    static void rewrite_in_place(const fs::path& file, const std::string& bytes) {
        const auto time = fs::last_write_time(file);
        {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        fs::last_write_time(file, time);
    }

    std::string original = "n,t\n1,a\n2,b\n";
    wk3test::ScratchDir dir_{"wk3source"};
};

TEST_F(ChangedFile, UnchangedIsAccepted) {
    for (const std::string& said : both_passes([](const fs::path&) {})) EXPECT_EQ(said, "accepted");
}

TEST_F(ChangedFile, ChangesOfTheSameShapeAreRefused) {
    const struct {
        const char* name;
        std::string later;
    } cases[] = {
        {"number", "n,t\n1,a\n3,b\n"},
        {"label", "n,t\n1,a\n2,c\n"},
        {"rows_reordered", "n,t\n2,b\n1,a\n"},
        {"header_renamed", "m,t\n1,a\n2,b\n"},
    };
    for (const auto& c : cases) {
        // Writing in place does not shorten the file, so a shorter text would leave the old end
        // behind, and a longer one would give itself away by its size.
        ASSERT_EQ(c.later.size(), original.size()) << c.name;
        for (const std::string& said :
             both_passes([&](const fs::path& file) { rewrite_in_place(file, c.later); }))
            EXPECT_NE(said.find("in.csv changed while it was read"), std::string::npos)
                << c.name << ": " << said;
    }
}

TEST_F(ChangedFile, RowsAppendedAreRefused) {
    for (const std::string& said : both_passes([](const fs::path& file) {
             // With the time put back, the longer file itself has to give the change away. The
             // temporary stream is closed at the end of its statement, before the time is set.
             const auto time = fs::last_write_time(file);
             std::ofstream(file, std::ios::app | std::ios::binary) << "3,c\n";
             fs::last_write_time(file, time);
         }))
        EXPECT_NE(said.find("in.csv changed while it was read"), std::string::npos) << said;
}

// The same bytes, but the file replaced or its time changed: a writer was at
// work, whatever the bytes read.
TEST_F(ChangedFile, AFileRenamedOverItOrATouchIsRefused) {
    for (const std::string& replaced : both_passes([&](const fs::path& file) {
             const auto time = fs::last_write_time(file);
             // Bytes, size and modification time all match the first file again; what differs is
             // that another file now has the name.
             wk3test::write_file(file.string() + ".new", original);
             fs::rename(file.string() + ".new", file);
             fs::last_write_time(file, time);
         }))
        EXPECT_NE(replaced.find("changed while it was read"), std::string::npos) << replaced;
    for (const std::string& touched : both_passes([](const fs::path& file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
         }))
        EXPECT_NE(touched.find("changed while it was read"), std::string::npos) << touched;
}

// A file of numbers alone is not read again, but is still held to be the
// file it was.
TEST_F(ChangedFile, ANumbersFileChangedIsRefusedUnread) {
    original = "n,m\n1,2\n3,\n";
    for (const std::string& said : both_passes([](const fs::path& file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
         }))
        EXPECT_NE(said.find("in.csv changed while it was read"), std::string::npos) << said;
    for (const std::string& said : both_passes([](const fs::path& file) {
             std::ofstream(file, std::ios::app | std::ios::binary) << "5,6\n";
         }))
        EXPECT_NE(said.find("in.csv changed while it was read"), std::string::npos) << said;
}

}  // namespace
}  // namespace wk3export
