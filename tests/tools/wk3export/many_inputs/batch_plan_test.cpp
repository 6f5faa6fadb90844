#include "tools/wk3export/many_inputs/batch_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace wk3export {
namespace {

TEST(BatchPlan, EachInputGivesItsOwnNameInTheDirectory) {
    struct Case {
        std::string input, directory, output;
    };
    const Case cases[] = {
        {"sales.2024.csv", "out", "out/sales.2024.WK3"},
        {"in/data", "out/", "out/data.WK3"},
        {"/abs/in/x.tsv", ".", "./x.WK3"},
        {"x.WK3", "out", "out/x.WK3"},  // beside another directory it replaces nothing
        {".hidden", "out", "out/.hidden.WK3"},
    };
    for (const Case& c : cases) {
        const std::vector<BatchFile> files = plan_batch({c.input}, c.directory);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].input, c.input);
        EXPECT_EQ(files[0].output, c.output) << c.input << " in " << c.directory;
    }
}

TEST(BatchPlan, InputsThatMeetInOneFileOrAnOutputThatIsAnInputAreRefused) {
    struct Case {
        std::vector<std::string> inputs;
        std::string directory, message;
    };
    const Case cases[] = {
        {{"a.csv", "b.csv", "a.tsv"},
         "out",
         "a.csv and a.tsv would both be written to out/a.WK3: convert one of them on its own "
         "with INPUT OUTPUT"},
        {{"a.csv", "./sub/../a.csv"},
         "out",
         "a.csv and ./sub/../a.csv would both be written to out/a.WK3: convert one of them on "
         "its own with INPUT OUTPUT"},
        {{"here/a.csv", "there/a"},
         "out/",
         "here/a.csv and there/a would both be written to out/a.WK3: convert one of them on its "
         "own with INPUT OUTPUT"},
        {{"b.csv", "out/b.WK3"},
         "out",
         "the output out/b.WK3 of b.csv would replace the input out/b.WK3: give another -O DIR"},
        {{"b.WK3", "c.csv"},
         "./",
         "the output ./b.WK3 of b.WK3 would replace the input b.WK3: give another -O DIR"},
    };
    for (const Case& c : cases) {
        try {
            plan_batch(c.inputs, c.directory);
            ADD_FAILURE() << c.message;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// An output is written through a symlink at its name, so a link stands for
// the file it names, whether that file exists yet or not.
TEST(BatchPlan, AnOutputNamedByASymlinkMeetsTheLinksTarget) {
    wk3test::ScratchDir dir;
    const std::string out = (dir / "o").string();
    std::filesystem::create_directory(out);
    const struct {
        const char* link;  // o/p.WK3 -> this
        bool refused;
    } cases[] = {
        {"r.WK3", true},       // dangling, relative
        {"../o/r.WK3", true},  // dangling, through the parent
        {"q.WK3", false},      // dangling, to no other input's output
        {"chain.WK3", true},   // a link to a dangling link to r.WK3
        {"sub/r.WK3", false},  // another directory
    };
    std::filesystem::create_symlink("r.WK3", dir / "o" / "chain.WK3");
    for (const auto& c : cases) {
        const std::filesystem::path link = dir / "o" / "p.WK3";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.link, link);
        const std::vector<std::string> inputs = {"p.csv", "r.csv"};
        if (!c.refused) {
            EXPECT_NO_THROW(plan_batch(inputs, out)) << c.link;
            continue;
        }
        try {
            plan_batch(inputs, out);
            ADD_FAILURE() << c.link << " was not refused";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), "p.csv and r.csv would both be written to " + out +
                                                 "/r.WK3: convert one of them on its own with "
                                                 "INPUT OUTPUT")
                << c.link;
        }
    }
}

// The parts of a split table are NAME.WK3, NAME_2.WK3, ...: another input's
// output among them is refused when the tables may be split.
TEST(BatchPlan, WithSplitAnOutputThatMayBeAnotherInputsPartIsRefused) {
    const struct {
        std::vector<std::string> inputs;
        std::string refusal;  // "" when the batch is planned
    } cases[] = {
        {{"a.csv", "a_2.csv"},
         "with --split, the output out/a_2.WK3 of a_2.csv may be a part of a.csv's: convert one "
         "of them on its own"},
        {{"in/a_12.tsv", "a.csv"},
         "with --split, the output out/a_12.WK3 of in/a_12.tsv may be a part of a.csv's: convert "
         "one of them on its own"},
        {{"a.csv", "a_1.csv"}, ""},
        {{"a.csv", "a_02.csv"}, ""},
        {{"a.csv", "a_x.csv"}, ""},
        {{"a.csv", "b_2.csv"}, ""},
        {{"a.csv", "a_.csv"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(plan_batch(c.inputs, "out"));
        try {
            plan_batch(c.inputs, "out", true);
            EXPECT_EQ(c.refusal, "") << c.inputs[1];
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal) << c.inputs[1];
        }
    }
}

// The delimiter follows each file's own name, not the first input's.
TEST(BatchPlan, EachFileRunsWithItsOwnInputOutputAndDelimiter) {
    const Options batch = parse_options({"-O", "out", "-q", "a.csv", "b.tsv", "c.TAB"});
    const std::vector<BatchFile> files = plan_batch(batch.inputs, *batch.output_dir);
    const char expected[] = {',', '\t', '\t'};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Options o = file_options(batch, files[i]);
        EXPECT_EQ(o.input, files[i].input);
        EXPECT_EQ(o.output, files[i].output);
        EXPECT_FALSE(o.output_dir);
        EXPECT_TRUE(o.quiet);
        EXPECT_EQ(o.delimiter, expected[i]) << o.input;
    }
    const Options tsv_first = parse_options({"-O", "out", "b.tsv", "a.csv"});
    EXPECT_EQ(file_options(tsv_first, plan_batch(tsv_first.inputs, "out")[1]).delimiter, ',');
    const Options comma = parse_options({"-O", "out", "--decimal-comma", "b.tsv", "a.csv"});
    EXPECT_EQ(file_options(comma, plan_batch(comma.inputs, "out")[1]).delimiter, ';');
    const Options given = parse_options({"-O", "out", "-d", "|", "a.csv", "b.tsv"});
    EXPECT_EQ(file_options(given, plan_batch(given.inputs, "out")[1]).delimiter, '|');
}

}  // namespace
}  // namespace wk3export
