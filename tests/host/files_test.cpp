// Output files are atomic: the target appears, whole, only when both end
// operations completed in order and the close came after them; every other
// ending leaves no file and no temporary behind, and an old target unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file_steps.h"
#include "host_fixture.h"
#include "tests/support/files.h"

namespace {

using namespace wk3;
using namespace hosttest;
using standin::Service;
using wk3test::read_file;
using wk3test::write_file;

class Files : public HostTest {
protected:
    Files() { host_.assign_fileref("OUT", path("out.WK3")); }

    void* open() {
        void* handle = nullptr;
        EXPECT_EQ(open_output(field8("OUT"), &handle), 0);
        return handle;
    }
    // Opened with no call kept, writing through the host's own write table or not.
    void* open_unkept(bool own_table) {
        host_.use_own_write_table(own_table);
        host_.record_calls(false);
        host_.clear_calls();
        return open();
    }

    char scratch_[4096] = {};
};

// The explicit lengths keep the NUL bytes: from the literals alone, bof would be empty and eof one
// byte long.
const std::string bof("\0\0\x1a\0", 4);
const std::string eof("\1\0\0\0", 4);

TEST_F(Files, TargetAppearsOnlyAtTheCloseAfterBothEndOperations) {
    void* h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(host_.open_file_count(), 1);
    // Without an own table, write() goes through the operation table with the handle's private
    // data, which is why the record below says "operations".
    EXPECT_EQ(load_ptr(h, layout::output_handle::own_table), nullptr);
    ASSERT_EQ(write(h, bof), 0);
    ASSERT_EQ(prepare(h, scratch_), 0);
    // Writing is still allowed between the two end operations, and these bytes become part of the
    // file.
    ASSERT_EQ(write(h, eof), 0);
    ASSERT_EQ(complete(h, scratch_), 0);
    EXPECT_FALSE(std::filesystem::exists(path("out.WK3")));
    ASSERT_EQ(host_file_close(h), 0);
    EXPECT_EQ(read_file(path("out.WK3")), bof + eof);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.WK3"});
    EXPECT_EQ(host_.open_file_count(), 0);
    EXPECT_TRUE(host_.memory_errors().empty());
    EXPECT_EQ(host_.read_text_of(Service::file_write), bof + eof);
    EXPECT_EQ(host_.calls_of(Service::file_write).at(0).text2, "operations");
    const auto open_call = host_.calls_of(Service::file_open).at(0);
    EXPECT_EQ(open_call.text, "OUT");
    // For an open, text2 holds the raw option block, so the fields that open_output stored can be
    // read back from it.
    EXPECT_EQ(open_call.text2.size(), 24u);
    EXPECT_EQ(load_u32(open_call.text2.data(), layout::open_options::kind), 4258u);
}

TEST_F(Files, OwnTableWritesAreTakenWithTheHandle) {
    host_.use_own_write_table(true);
    void* h = open();
    ASSERT_NE(load_ptr(h, layout::output_handle::own_table), nullptr);
    // write() now finds the own table and passes the handle itself, whereas the operation table
    // below takes the private data. The two pointers must not be exchanged. Both routes add to the
    // same file, in call order.
    ASSERT_EQ(write(h, bof), 0);
    // The operation table stays usable beside it.
    ASSERT_EQ(load_fn<services::file_write_fn>(operations(h), layout::operations::write)(
                  private_data(h), eof.data(), 4, 2),
              0);
    prepare(h, scratch_);
    complete(h, scratch_);
    ASSERT_EQ(host_file_close(h), 0);
    EXPECT_EQ(read_file(path("out.WK3")), bof + eof);
    const auto writes = host_.calls_of(Service::file_write);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].text2, "own");
    EXPECT_EQ(writes[1].text2, "operations");
}

// Writes neither kept nor faulted take a short path; whatever changes on the
// way (a fault planned, calls kept, the end completed, a second file open)
// is seen by the next write, through either table.
TEST_F(Files, UnkeptWritesSeeWhatChangesBetweenThem) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        void* h = open_unkept(own);
        ASSERT_EQ(write(h, bof), 0);
        host_.fail_call(Service::file_write, 2);
        ASSERT_EQ(write(h, bof), 0);
        EXPECT_EQ(write(h, bof), standin::injected_status);
        EXPECT_EQ(host_.call_count(Service::file_write), 3);
        // The fault spoilt the file: no write is taken after it.
        EXPECT_NE(write(h, bof), 0);
        host_.discard_open_files();

        h = open();
        ASSERT_EQ(write(h, bof), 0);
        host_.record_calls(true);
        ASSERT_EQ(write(h, eof), 0);
        EXPECT_EQ(host_.read_text_of(Service::file_write), eof);
        host_.record_calls(false);
        // A second file open: each write goes to its own file.
        host_.assign_fileref("TWO", path("two.WK3"));
        void* two = nullptr;
        ASSERT_EQ(open_output(field8("TWO"), &two), 0);
        ASSERT_EQ(write(two, eof), 0);
        ASSERT_EQ(write(h, eof), 0);
        ASSERT_EQ(host_file_close(two), 0);
        ASSERT_EQ(prepare(h, scratch_), 0);
        ASSERT_EQ(complete(h, scratch_), 0);
        const std::size_t misuse = host_.memory_errors().size();
        write(h, eof);  // after the end was completed
        EXPECT_EQ(host_.memory_errors().size(), misuse + 1);
        EXPECT_EQ(host_.call_count(Service::file_write), 9);
        host_.discard_open_files();
    }
}

TEST_F(Files, WriteWithAnotherModeIsMisuseAndSpoilsTheFile) {
    void* h = open();
    // Mode 1 replaces the helper's default of 2. The refusal is also noted in memory_errors, and
    // the end operations that follow cannot rescue the file: the close returns 0 but nothing
    // appears.
    EXPECT_NE(write(h, bof, 1), 0);
    EXPECT_EQ(host_.memory_errors().size(), 1u);
    prepare(h, scratch_);
    complete(h, scratch_);
    EXPECT_EQ(host_file_close(h), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Files, InfoItem32GivesTheScratchSizeOfAnOpenHandle) {
    void* h = open();
    unsigned char info[layout::info_record::size];
    // With this selector the host identifies the file by its open handle, so the fileref may be
    // null.
    ASSERT_EQ(host_fileref_info(h, nullptr, layout::info_output_handle, info), 0);
    EXPECT_EQ(load_i32(info, layout::info_record::scratch_size), 4096);
    // The address of a plain int is refused, so the host tells its own open handles from other
    // pointers.
    int not_a_handle = 0;
    EXPECT_NE(host_fileref_info(&not_a_handle, nullptr, layout::info_output_handle, info), 0);
    host_.discard_open_files();
}

TEST_F(Files, LargeOutputIsWrittenWhole) {
    // Keeps the written bytes out of the call records: 3000 writes of 40 bytes would add 120000.
    // Each record still has its length in number, while text stays empty.
    host_.record_write_bytes(false);
    void* h = open();
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // The letter changes with each record and returns to "a" after 26, so a lost record or two
        // swapped neighbours would show in the comparison.
        const std::string record(40, static_cast<char>('a' + i % 26));
        ASSERT_EQ(write(h, record), 0);
        expected += record;
    }
    prepare(h, scratch_);
    complete(h, scratch_);
    ASSERT_EQ(host_file_close(h), 0);
    EXPECT_EQ(read_file(path("out.WK3")), expected);
    EXPECT_EQ(host_.calls_of(Service::file_write).at(0).text, "");
    EXPECT_EQ(host_.calls_of(Service::file_write).at(0).number, 40);
}

// With no call kept, writes of every length (copied in line, copied by the
// library, too long for the plain path) reach the file whole and in order,
// across the buffer's flushes, and each is counted.
TEST_F(Files, UnkeptWritesOfEveryLengthAreWrittenWhole) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        void* h = open_unkept(own);
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
        for (std::size_t n : {4095, 4096, 4097, 65535, 65536, 70000}) lengths.push_back(n);
        std::string expected;
        int writes = 0;
        for (int round = 0; round < 30; ++round)
            for (std::size_t n : lengths) {
                std::string piece(n, '\0');
                for (std::size_t i = 0; i < n; ++i)
                    piece[i] = static_cast<char>('a' + (i * 7 + n + round) % 26);
                ASSERT_EQ(write(h, piece), 0) << n;
                expected += piece;
                ++writes;
            }
        ASSERT_EQ(prepare(h, scratch_), 0);
        ASSERT_EQ(complete(h, scratch_), 0);
        ASSERT_EQ(host_file_close(h), 0);
        EXPECT_EQ(host_.call_count(Service::file_write), writes);
        EXPECT_TRUE(read_file(path("out.WK3")) == expected);
    }
}

TEST_F(Files, FailedOpenCreatesNothing) {
    host_.fail_call(Service::file_open, 1);
    void* h = nullptr;
    unsigned char options[24] = {};
    EXPECT_EQ(host_file_open(&h, field8("OUT").data(), options), standin::injected_status);
    EXPECT_EQ(h, nullptr);
    // The call above used up the fault, so this failure comes from NONE having no assignment.
    EXPECT_NE(host_file_open(&h, field8("NONE").data(), options), 0);
    EXPECT_EQ(host_.open_file_count(), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Files, OpenOfADirectoryIsRefusedWithItsPathInTheMessage) {
    host_.assign_fileref("BOX", path("box.WK3"));
    std::filesystem::create_directory(path("box.WK3"));
    void* h = nullptr;
    unsigned char options[layout::open_options::size] = {};
    EXPECT_EQ(host_file_open(&h, field8("BOX").data(), options), standin::status_open_failed);
    // The refusal comes at the open, before anything is written, and the message for the status
    // carries the path and reason of this failure.
    EXPECT_EQ(host_.message(standin::status_open_failed),
              "the output file could not be created (" +
                  std::filesystem::path(path("box.WK3")).generic_string() + ": is a directory)");
    EXPECT_EQ(host_.open_file_count(), 0);
}

// One way for an output to end without being finished. faults arms the host before the open, and
// close_status is compared only when close is true.
struct BadEnding {
    const char* name;
    std::function<void(standin::Host&)> faults;
    std::function<void(void* handle, void* scratch)> steps;  // after one write
    bool close;                                              // false: the host discards the file
    std::int32_t close_status;
};

class FilesBadEnding : public Files, public ::testing::WithParamInterface<BadEnding> {};

TEST_P(FilesBadEnding, LeavesNoFileAndTheOldTargetUntouched) {
    const BadEnding& c = GetParam();
    write_file(path("out.WK3"), "old contents");
    c.faults(host_);
    void* h = open();
    ASSERT_NE(h, nullptr);
    // The result is not checked because in the FailedWrite case this is the call that fails.
    write(h, "new bytes");
    c.steps(h, scratch_);
    if (c.close)
        EXPECT_EQ(host_file_close(h), c.close_status);
    else
        host_.discard_open_files();
    EXPECT_EQ(host_.open_file_count(), 0);
    EXPECT_EQ(read_file(path("out.WK3")), "old contents");
    // A temporary left behind would show as a second entry, even with the old contents intact.
    EXPECT_EQ(entries(), std::vector<std::string>{"out.WK3"});
}

const auto no_faults = [](standin::Host&) {};
// Both operations must succeed here, so that in FailedClose and Discarded the ending itself is the
// only reason the new file does not appear.
const auto both_ends = [](void* h, void* s) {
    EXPECT_EQ(prepare(h, s), 0);
    EXPECT_EQ(complete(h, s), 0);
};

INSTANTIATE_TEST_SUITE_P(
    Endings, FilesBadEnding,
    ::testing::Values(
        BadEnding{"FailedWrite", [](standin::Host& h) { h.fail_call(Service::file_write, 1); },
                  [](void* h, void* s) {
                      // Prepare does not report the earlier failed write; that shows only at
                      // complete.
                      EXPECT_EQ(prepare(h, s), 0);
                      EXPECT_NE(complete(h, s), 0);  // a spoilt file cannot be completed
                  },
                  true, 0},
        BadEnding{"NoEndOperations", no_faults, [](void*, void*) {}, true, 0},
        BadEnding{"NoEndComplete", no_faults, [](void* h, void* s) { EXPECT_EQ(prepare(h, s), 0); },
                  true, 0},
        BadEnding{"CompleteBeforePrepare", no_faults,
                  [](void* h, void* s) {
                      // Complete is refused because nothing was prepared. The prepare after it
                      // succeeds but does not make up for it, as complete is not called again.
                      EXPECT_NE(complete(h, s), 0);
                      EXPECT_EQ(prepare(h, s), 0);
                  },
                  true, 0},
        BadEnding{"NoScratch", no_faults, [](void* h, void*) { EXPECT_NE(prepare(h, nullptr), 0); },
                  true, 0},
        BadEnding{"FailedPrepare",
                  [](standin::Host& h) { h.fail_call(Service::file_end_prepare, 1); },
                  [](void* h, void* s) {
                      EXPECT_NE(prepare(h, s), 0);
                      // No fault was armed for complete: it is refused because a failed prepare
                      // counts as not done.
                      EXPECT_NE(complete(h, s), 0);
                  },
                  true, 0},
        BadEnding{"FailedComplete",
                  [](standin::Host& h) { h.fail_call(Service::file_end_complete, 1); },
                  [](void* h, void* s) {
                      EXPECT_EQ(prepare(h, s), 0);
                      EXPECT_NE(complete(h, s), 0);
                  },
                  true, 0},
        BadEnding{"FailedClose",
                  [](standin::Host& h) { h.fail_call(Service::file_close, 1, 0x4321); }, both_ends,
                  true, 0x4321},
        BadEnding{"Discarded", no_faults, both_ends, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter says whether the temporary has a name. The shared fixture is not used, because the
// host has to be destroyed inside the test while the directory is still there to be inspected.
class FilesLifetime : public ::testing::TestWithParam<bool> {};

TEST_P(FilesLifetime, HostGoneWithAFileOpenLeavesNothing) {
    namespace fs = std::filesystem;
    const bool named = GetParam();
    const wk3test::ScratchDir scratch("wk3host_life");
    const fs::path& dir = scratch.path();
    {
        standin::Host host;
        host_vector = host.vector();
        host.use_named_temporary(named);
        host.assign_fileref("OUT", (dir / "x.WK3").generic_string());
        void* h = nullptr;
        unsigned char options[24] = {};
        ASSERT_EQ(host_file_open(&h, "OUT     ", options), 0);
        // Only a named temporary is there; an unnamed one is not seen at all
        // (unless the file system cannot make one).
        const auto seen = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
        if (named) {
            EXPECT_EQ(seen, 1);
        }
        EXPECT_LE(seen, 1);
        // Reset while the host is still alive: the brace below destroys it with the file open, and
        // the global would then point into a dead object.
        host_vector = nullptr;
    }
    // The handle was never closed, so it is the end of the host that has to remove a named
    // temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, FilesLifetime, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
