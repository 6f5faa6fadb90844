// Filerefs: the user's names, the host's "#LN" names for the engine's texts,
// check, info, clear, probe and directory handles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host_fixture.h"
#include "tests/support/files.h"

namespace {

using namespace wk3;
using hosttest::HostTest;
using standin::Service;
using wk3test::write_file;

using Filerefs = HostTest;

std::string cwd_path(const std::string& relative) {
    return (std::filesystem::current_path() / relative).lexically_normal().generic_string();
}

// The 256-byte name field the engine hands to the check.
std::string name_field(const std::string& text) {
    std::string field = text;
    // Pads a shorter text with blanks and would cut a longer one, so the field has exactly 256
    // bytes.
    field.resize(256, ' ');
    return field;
}

// Returns the path the record points to, copied by the length in the record and not up to a NUL.
// The record starts uninitialised, so after a failed call it is not read and the result is empty;
// *status tells the two cases apart.
std::string info_path(const std::string& fileref, int selector, std::int32_t* status) {
    unsigned char info[layout::info_record::size];
    *status = host_fileref_info(nullptr, fileref.data(), selector, info);
    if (*status != 0) return {};
    return std::string(load_ptr<const char>(info, layout::info_record::path),
                       static_cast<std::size_t>(load_i32(info, layout::info_record::path_length)));
}

TEST_F(Filerefs, UserNamesAreOneToEightWordCharacters) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The limit is inclusive: ABCDEFGH has eight characters and passes, ABCDEFGHI has nine and
    // fails. Refusing "#" keeps user names apart from the host's own "#LN" names.
    for (const Case& c : {Case{"out", true}, Case{"A_1", true}, Case{"ABCDEFGH", true},
                          Case{"_x", true}, Case{"", false}, Case{"ABCDEFGHI", false},
                          Case{"#LN00001", false}, Case{"a-b", false}, Case{"a b", false}})
        EXPECT_EQ(host_.assign_fileref(c.name, "x.WK3") == 0, c.ok) << c.name;
    // Names are stored in upper case and listed in byte order: "B" (0x42) comes before "_" (0x5F),
    // so ABCDEFGH precedes A_1 and _X is last.
    EXPECT_EQ(host_.assigned_filerefs(),
              (std::vector<std::string>{"ABCDEFGH", "A_1", "OUT", "_X"}));
    EXPECT_EQ(host_.fileref_path("Out"), cwd_path("x.WK3"));
}

// Found by fuzzing: "\0/A x.WK3" was assigned and the file written at the
// root. No file name holds a NUL; such a path names another file.
TEST_F(Filerefs, PathWithANulByteIsRefused) {
    // The lengths are explicit because a string made from the literal alone would stop at the
    // first NUL and lose the byte under test. It stands at the start, in the middle and at the
    // end.
    for (const std::string& p :
         {std::string("\0/A x.WK3", 9), std::string("x\0.WK3", 6), std::string("x.WK3\0", 6)}) {
        EXPECT_EQ(host_.assign_fileref("OUT", p), standin::status_nul_in_path);
        EXPECT_FALSE(host_.fileref_assigned("OUT"));
    }
    EXPECT_EQ(host_.message(standin::status_nul_in_path),
              "the path holds a NUL byte, which no file name can");
}

TEST_F(Filerefs, CheckReadsTheNameFromTheFieldsStartAndIgnoresCase) {
    ASSERT_EQ(host_.assign_fileref("Report", path("r.WK3")), 0);
    struct Case {
        std::string field;
        bool assigned;
    };
    // Trailing blanks are only padding, but leading ones are not skipped, so "  REPORT" finds
    // nothing.
    for (const Case& c : {Case{"REPORT", true}, Case{"report  ", true}, Case{"ReporT", true},
                          Case{"  REPORT", false}, Case{"REPORTS", false}, Case{"RE PORT", false},
                          Case{"", false}, Case{"REPORT/x", false}})
        EXPECT_EQ(host_fileref_check(name_field(c.field).data()) == 0, c.assigned) << c.field;
    // Index 1 is the second case: the record keeps the name as it was handed over, in lower case,
    // but without its padding.
    EXPECT_EQ(host_.calls_of(Service::fileref_check)[1].text, "report");
}

TEST_F(Filerefs, AssignedTextResolvesAgainstTheWorkingDirectory) {
    struct Case {
        std::string typed, path;
    };
    // Outer blanks go first, then one matching pair of quotes, so "  'out/b.WK3'  " gives
    // out/b.WK3. A quote without its partner stays part of the name, and an absolute path is not
    // joined to the working directory.
    const Case cases[] = {{"out/a.WK3", cwd_path("out/a.WK3")},
                          {"  'out/b.WK3'  ", cwd_path("out/b.WK3")},
                          {"\"/abs/c.WK3\"   ", "/abs/c.WK3"},
                          {"x/../d.wk3", cwd_path("d.wk3")},
                          {"'quoted name.WK3", cwd_path("'quoted name.WK3")}};
    int n = 0;
    for (const Case& c : cases) {
        // "#LN" and five digits fill all eight bytes and leave no room for a NUL, so this must be
        // read with an explicit length.
        char fileref[8] = {};
        const int length = static_cast<int>(c.typed.size());
        ASSERT_EQ(host_fileref_assign(fileref, c.typed.data(), length), 0);
        char expected[16];
        std::snprintf(expected, sizeof expected, "#LN%05d", ++n);
        EXPECT_EQ(std::string(fileref, 8), expected);
        std::int32_t status = 0;
        EXPECT_EQ(info_path(std::string(fileref, 8), layout::info_engine_fileref, &status), c.path);
        EXPECT_EQ(status, 0);
        const auto call = host_.calls_of(Service::fileref_assign).back();
        EXPECT_EQ(call.text, c.typed);
        EXPECT_EQ(call.text2, expected);
    }
}

TEST_F(Filerefs, EmptyTextIsRefusedAndNoNameWritten) {
    // The quoted cases become empty only once the blanks and quotes are taken off.
    for (const std::string typed : {"", "    ", "''", " \"\" "}) {
        char fileref[8] = {};
        EXPECT_NE(host_fileref_assign(fileref, typed.data(), static_cast<int>(typed.size())), 0);
        EXPECT_EQ(fileref[0], 0);
    }
    EXPECT_TRUE(host_.assigned_filerefs().empty());
}

TEST_F(Filerefs, InfoOfTheUserSelectorAndClear) {
    ASSERT_EQ(host_.assign_fileref("OUT", path("o.WK3")), 0);
    std::int32_t status = 0;
    EXPECT_EQ(info_path(field8("out"), layout::info_user_fileref, &status), path("o.WK3"));
    info_path(field8("NONE"), layout::info_user_fileref, &status);
    EXPECT_NE(status, 0);

    EXPECT_EQ(host_fileref_clear(field8("OUT").data()), 0);
    EXPECT_FALSE(host_.fileref_assigned("OUT"));
    // A second clear is an error and not a no-op, because the first removed the assignment.
    EXPECT_NE(host_fileref_clear(field8("OUT").data()), 0);
}

// A host may fill more of the record than its named fields.
TEST_F(Filerefs, InfoFillsAsManyBytesAsTheHostIsToldTo) {
    ASSERT_EQ(host_.assign_fileref("OUT", path("o.WK3")), 0);
    host_.set_info_fill(1024);
    // The 0x11 marks bytes the host never touched. A fill of 1024 covers indices 0 to 1023, so
    // 0xA5 must reach byte 1023 and stop before byte 1024; a caller's buffer has to be at least as
    // long as the fill.
    std::vector<unsigned char> info(1100, 0x11);
    ASSERT_EQ(
        host_fileref_info(nullptr, field8("OUT").data(), layout::info_user_fileref, info.data()),
        0);
    EXPECT_EQ(std::string(load_ptr<const char>(info.data(), layout::info_record::path)),
              path("o.WK3"));
    EXPECT_EQ(info[layout::info_record::scratch_size], 0);  // named fields zero until set
    EXPECT_EQ(info[layout::info_record::size], 0xA5);
    EXPECT_EQ(info[1023], 0xA5);
    EXPECT_EQ(info[1024], 0x11);
}

TEST_F(Filerefs, ProbeAcceptsAFileInAWritableDirectoryOnly) {
    std::filesystem::create_directory(dir_ / "sub");
    host_.assign_fileref("FILE", path("new.WK3"));
    host_.assign_fileref("DIR", path("sub"));
    host_.assign_fileref("NODIR", path("missing/new.WK3"));
    // new.WK3 need not exist, only its directory. A directory as the target, a missing parent and
    // an unassigned name each give 0.
    EXPECT_NE(host_fileref_probe(field8("FILE").data()), 0);
    EXPECT_EQ(host_fileref_probe(field8("DIR").data()), 0);
    EXPECT_EQ(host_fileref_probe(field8("NODIR").data()), 0);
    EXPECT_EQ(host_fileref_probe(field8("UNKNOWN").data()), 0);
}

// Root may write anywhere, so as root the probes run in a child process that
// has given up its privileges for those of an ordinary user.
TEST_F(Filerefs, ProbeRefusesUnwritableDirectoryAndFile) {
    // The modes are set explicitly below because the probes may run as another user, who needs
    // 0755 on the scratch directory to pass through it and 0777 on rw to create a file there.
    std::filesystem::create_directory(dir_ / "ro");
    std::filesystem::create_directory(dir_ / "rw");
    write_file(path("locked.WK3"), "x");
    write_file(path("rw/open.WK3"), "x");
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod(path("ro").c_str(), 0555);
    ::chmod(path("rw").c_str(), 0777);
    ::chmod(path("locked.WK3").c_str(), 0444);
    ::chmod(path("rw/open.WK3").c_str(), 0666);
    host_.assign_fileref("RO", path("ro/new.WK3"));
    host_.assign_fileref("LOCKED", path("locked.WK3"));
    host_.assign_fileref("RW", path("rw/new.WK3"));
    host_.assign_fileref("OPEN", path("rw/open.WK3"));
    // One bit per probe, set when the probe accepts.
    auto accepted = [&] {
        // names[i] sets bit i, so RW (2) and OPEN (3) give 4 + 8 = 12, the 0b1100 expected below.
        // Four bits reach 15 at most, which fits an exit status and cannot be confused with the
        // 100 used for failure.
        int bits = 0;
        const char* names[] = {"RO", "LOCKED", "RW", "OPEN"};
        for (int i = 0; i < 4; ++i)
            if (host_fileref_probe(field8(names[i]).data()) != 0) bits |= 1 << i;
        return bits;
    };
    int bits = 0;
    if (::geteuid() != 0) {
        bits = accepted();
    } else {
        const uid_t nobody = 65534;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group has to go first: once setuid has given up root, setgid would be refused.
            // _exit leaves without running destructors or exit handlers, which belong to the
            // parent.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(100);
            ::_exit(accepted());
        }
        int wait_status = 0;
        ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
        // WEXITSTATUS has a meaning only for a child that exited normally, not for one ended by a
        // signal.
        ASSERT_TRUE(WIFEXITED(wait_status));
        bits = WEXITSTATUS(wait_status);
        ASSERT_NE(bits, 100) << "could not give up root's privileges";
    }
    EXPECT_EQ(bits, 0b1100) << "RO and LOCKED refused, RW and OPEN accepted";
    ::chmod(path("ro").c_str(), 0755);
}

TEST_F(Filerefs, DirectoryOpensThroughItsFilerefAndCloses) {
    host_.assign_fileref("HERE", dir_.path().generic_string());
    host_.assign_fileref("GONE", path("gone"));
    void* handle = nullptr;
    ASSERT_EQ(host_dir_open(&handle, field8("HERE").data()), 0);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(host_.open_dir_count(), 1);
    void* none = nullptr;
    // The path of GONE was never created. The refused open leaves the handle null and adds nothing
    // to the count, so the single close below brings it from 1 to 0.
    EXPECT_NE(host_dir_open(&none, field8("GONE").data()), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(host_dir_close(handle), 0);
    EXPECT_EQ(host_.open_dir_count(), 0);
    EXPECT_TRUE(host_.memory_errors().empty());
}

}  // namespace
