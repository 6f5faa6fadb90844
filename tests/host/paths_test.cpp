// Splitting a path into directory, member and extension, and joining them.
#include <gtest/gtest.h>

#include <cstring>

#include "host_fixture.h"

namespace {

using namespace wk3;
using hosttest::HostTest;

// Runs tables of paths through host_path_split and host_path_build by way of the engine's calls.
// Splitting turns one text into directory, member and extension, each in a buffer with its own
// capacity; building joins them again and puts in the separators. The rows at the edges fix the
// limits: 259 characters for a path or a long part and 7 for an extension, which leaves room for
// the terminator.
struct SplitCase {
    std::string path;
    int length;  // -1: the whole text
    std::string dir, member, extension;
    bool ok;
};

class Split : public HostTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, Components) {
    const SplitCase& c = GetParam();
    char dir[260], member[260], ext[8];
    // Filled with a letter so that no terminator is there by chance: reading the buffers as
    // strings below relies on the split to end each one, in the failing rows too.
    std::memset(dir, 'x', sizeof dir);
    std::memset(member, 'x', sizeof member);
    std::memset(ext, 'x', sizeof ext);
    // These go in as capacities and come back as lengths without the terminator; on failure all
    // three must be 0.
    std::int32_t dl = 260, ml = 260, el = 8;
    const int length = c.length < 0 ? static_cast<int>(c.path.size()) : c.length;
    const std::int32_t result =
        host_path_split(c.path.data(), length, dir, &dl, member, &ml, ext, &el);
    EXPECT_EQ(result == 0, c.ok);
    EXPECT_EQ(std::string(dir), c.dir);
    EXPECT_EQ(std::string(member), c.member);
    EXPECT_EQ(std::string(ext), c.extension);
    EXPECT_EQ(dl, static_cast<int>(c.dir.size()));
    EXPECT_EQ(ml, static_cast<int>(c.member.size()));
    EXPECT_EQ(el, static_cast<int>(c.extension.size()));
}

// A matching pair of quotes is dropped, while a mismatched pair stays in the parts. The last dot
// starts the extension unless it also begins the name. A root, "/" or "C:/", keeps its slash.
// Length 8 cuts "/a/b.WK3XYZ" to "/a/b.WK3". The failing rows are one character too long each: 8
// for the extension, 260 for the member and 260 for the directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, Split,
    ::testing::Values(SplitCase{"/a/b/c.WK3", -1, "/a/b", "c", "WK3", true},
                      SplitCase{"'/a/b c.x'", -1, "/a", "b c", "x", true},
                      SplitCase{"\"x.wk3\"", -1, "", "x", "wk3", true},
                      SplitCase{"'x.wk3\"", -1, "", "'x", "wk3\"", true},
                      SplitCase{"/c.WK3", -1, "/", "c", "WK3", true},
                      SplitCase{"/d/.profile", -1, "/d", ".profile", "", true},
                      SplitCase{"noext", -1, "", "noext", "", true},
                      SplitCase{"a.b.c", -1, "", "a.b", "c", true},
                      SplitCase{"C:/dir/x.WK3", -1, "C:/dir", "x", "WK3", true},
                      SplitCase{"C:/x.WK3", -1, "C:/", "x", "WK3", true},
                      SplitCase{"/a/b.WK3XYZ", 8, "/a", "b", "WK3", true},
                      SplitCase{"/a/f.toolongx", -1, "", "", "", false},
                      SplitCase{"/a/" + std::string(260, 'm') + ".WK3", -1, "", "", "", false},
                      SplitCase{"/" + std::string(259, 'd') + "/m.WK3", -1, "", "", "", false}));

struct BuildCase {
    std::string dir, member, extension, joined;
};

class Build : public HostTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(Build, Joins) {
    const BuildCase& c = GetParam();
    char buffer[260];
    char* ptr = buffer;
    // Starts at a value no path can have, so the check below shows that the call set it.
    std::int32_t length = -1;
    ASSERT_EQ(host_path_build(c.dir.data(), static_cast<int>(c.dir.size()), c.member.data(),
                              static_cast<int>(c.member.size()), c.extension.data(),
                              static_cast<int>(c.extension.size()), &ptr, &length),
              0);
    EXPECT_EQ(std::string(buffer), c.joined);
    EXPECT_EQ(length, static_cast<int>(c.joined.size()));
}

// A slash is added only after a directory that is not empty and does not already end in one, and a
// dot only before an extension that is not empty.
INSTANTIATE_TEST_SUITE_P(Paths, Build,
                         ::testing::Values(BuildCase{"/a", "b", "WK3", "/a/b.WK3"},
                                           BuildCase{"/a/", "b", "WK3", "/a/b.WK3"},
                                           BuildCase{"/", "b", "WK3", "/b.WK3"},
                                           BuildCase{"", "b", "WK3", "b.WK3"},
                                           BuildCase{"/a", "b", "", "/a/b"}));

TEST_F(HostTest, BuildLongerThan259BytesFailsAndWritesNothing) {
    char buffer[260] = "untouched";
    char* ptr = buffer;
    std::int32_t length = 0;
    const std::string dir(251, 'd');  // 251 + '/' + "m" + ".WK3" = 257: fits
    EXPECT_EQ(host_path_build(dir.data(), 251, "m", 1, "WK3", 3, &ptr, &length), 0);
    EXPECT_EQ(length, 257);
    const std::string longer(255, 'd');  // 255 + 1 + 1 + 4 = 261
    // The successful call above has overwritten the buffer, so the marker is put back before the
    // call that must leave it alone.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(host_path_build(longer.data(), 255, "m", 1, "WK3", 3, &ptr, &length), -1);
    EXPECT_STREQ(buffer, "untouched");
    const std::string exact(254, 'd');  // 254 + 1 + 4 = 259 bytes: the last that fits
    EXPECT_EQ(host_path_build(exact.data(), 254, "", 0, "WK3", 3, &ptr, &length), 0);
    EXPECT_EQ(length, 259);
}

}  // namespace
