#include "tools/wk3export/many_inputs/held_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wk3export {
namespace {

std::vector<std::string> lines_of(const HeldOutput& held) {
    std::vector<std::string> lines;
    held.each_line([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(HeldOutput, LinesComeBackAsPrintedWhateverTheChunks) {
    HeldOutput held;
    for (const char* chunk : {"a.csv: col", "umn 1\n", "\n", "last, unended"}) held.append(chunk);
    EXPECT_EQ(lines_of(held), (std::vector<std::string>{"a.csv: column 1", "", "last, unended"}));
    EXPECT_FALSE(held.ends_a_line());
    held.append("\n");
    EXPECT_TRUE(held.ends_a_line());
    EXPECT_TRUE(lines_of(HeldOutput{}).empty());
}

// Many warnings: past the bound they go to a spool, and every line, also one
// that straddles the move and the spool's read blocks, comes back whole.
TEST(HeldOutput, PastTheBoundTheLinesWaitInASpoolAndComeBackWhole) {
    HeldOutput held;
    std::vector<std::string> printed;
    std::size_t size = 0;
    for (int i = 0; size <= 3 * HeldOutput::memory_bound; ++i) {
        printed.push_back("x.csv:" + std::to_string(i) + ": warning: " + std::string(i % 97, 'w'));
        const std::string& line = printed.back();
        held.append(line.substr(0, line.size() / 2));
        held.append(line.substr(line.size() / 2) + "\n");
        size += line.size() + 1;
    }
    EXPECT_TRUE(held.spooled());
    EXPECT_EQ(lines_of(held), printed);
    held.append("after it was shown\n");  // the spool is written on at its end
    printed.push_back("after it was shown");
    EXPECT_EQ(lines_of(held), printed);
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Many runs waiting, each past the bound, their appends interleaved: one
// spool holds them all, each one's lines come back as its own, and the
// spool goes with the last of them.
TEST(HeldOutput, ManyHeldOutputsShareOneSpool) {
    if (!std::filesystem::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd";
    const std::size_t before = open_descriptors();
    {
        std::vector<HeldOutput> held(40);
        std::vector<std::vector<std::string>> printed(held.size());
        for (std::size_t size = 0; size <= HeldOutput::memory_bound + 4096;) {
            for (std::size_t k = 0; k < held.size(); ++k) {
                printed[k].push_back(std::to_string(k) + ".csv: " + std::string(k + 1000, 'w'));
                held[k].append(printed[k].back() + "\n");
            }
            size += printed[0].back().size() + 1;
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            EXPECT_TRUE(held[k].spooled()) << k;
            EXPECT_EQ(lines_of(held[k]), printed[k]) << k;
        }
        EXPECT_LE(open_descriptors(), before + 1);
        held[3].append("more\n");
        printed[3].push_back("more");
        EXPECT_EQ(lines_of(held[3]), printed[3]);
        HeldOutput moved = std::move(held[5]);
        held[5] = HeldOutput();
        EXPECT_EQ(lines_of(moved), printed[5]);
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(HeldOutput, WithNoSpoolMemoryHoldsItAll) {
    const char* old = getenv("TMPDIR");
    const std::string kept = old ? old : "";
    setenv("TMPDIR", "./no-such-directory", 1);
    HeldOutput held;
    const std::string line(HeldOutput::memory_bound, 'y');
    held.append(line + "\n");
    held.append(line + "\n");
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(held.spooled());
    EXPECT_EQ(lines_of(held), (std::vector<std::string>{line, line}));
}

}  // namespace
}  // namespace wk3export
