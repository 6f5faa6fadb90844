/*
 * Checks a buffer that takes output in arbitrary chunks and gives it back as whole lines, first
 * from memory and, past memory_bound, from a spool file. Reading leaves the contents in place, so
 * more can be appended and everything read again.
 */
#include "tools/wk3export/batch/held_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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
    // The chunks break inside a line, hold an empty line and end without a newline.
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
        // Lengths vary with i % 97, so that line ends don't fall at regular positions.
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

TEST(HeldOutput, WithNoSpoolMemoryHoldsItAll) {
    const char* old = getenv("TMPDIR");
    const std::string kept = old ? old : "";
    // A spool can't be created in a directory that doesn't exist.
    setenv("TMPDIR", "./no-such-directory", 1);
    HeldOutput held;
    // With its newline, one line is already a byte over the bound.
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
