#include "tools/wk3export/output/output_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/usage_error.h"
#include "tests/support/scratch_dir.h"

namespace {

using wk3export::check_output_directory;
using wk3export::check_output_target;
using wk3export::Options;
using wk3export::OutputRefused;
using wk3export::UsageError;

enum class Outcome { written, usage, refused };

// What check_output_target makes of `name`, and the message it gives.
Outcome checked(const std::string& name, const Options& o, std::string& message) {
    try {
        check_output_target(name, o);
        return Outcome::written;
    } catch (const UsageError& e) {
        message = e.what();
        return Outcome::usage;
    } catch (const OutputRefused& e) {
        message = e.what();
        return Outcome::refused;
    }
}

// Each name beside a file, a directory and a missing directory, with and
// without --dry-run and --split: what is refused, and how.
TEST(OutputTarget, RefusesWhatCannotBeWritten) {
    wk3test::ScratchDir dir;
    const std::string root = dir.path().string() + "/";
    dir.write("file", "x");
    std::filesystem::create_directory(dir / "sub");
    struct Case {
        std::string name;
        bool dry_run, split;
        Outcome outcome;
        std::string message;  // the start of it, with ROOT for the scratch directory
    };
    const std::vector<Case> cases = {
        {"ROOTout.WK3", false, false, Outcome::written, ""},
        {"-", false, false, Outcome::written, ""},
        {"ROOTsub/out.wk3", false, false, Outcome::written, ""},
        {"ROOTmissing/out.WK3", false, false, Outcome::refused,
         "directory ROOTmissing/ does not exist"},
        {"ROOTfile/out.WK3", false, false, Outcome::refused, "ROOTfile is not a directory"},
        {"ROOTsub", false, false, Outcome::usage, "the output ROOTsub is a directory"},
        {"ROOT.WK3", false, false, Outcome::usage, "the output ROOT.WK3 has no name before"},
        {"ROOTout.xlsx", false, false, Outcome::usage,
         "the output ROOTout.xlsx has the extension \"xlsx\""},
        {"ROOTout.xlsx", false, true, Outcome::usage, ""},
        {std::string(257, 'a'), false, false, Outcome::usage, "the output name is longer"},
        {std::string(257, 'a'), true, false, Outcome::usage, "the output name is longer"},
        // Nothing is written: only the length counts.
        {"ROOTmissing/out.xlsx", true, false, Outcome::written, ""},
        {"ROOTsub", true, false, Outcome::written, ""},
    };
    for (const Case& c : cases) {
        std::string name = c.name, expected = c.message;
        for (std::string* s : {&name, &expected})
            if (const auto at = s->find("ROOT"); at != std::string::npos) s->replace(at, 4, root);
        Options o;
        o.dry_run = c.dry_run;
        o.split = c.split;
        std::string message;
        EXPECT_EQ(checked(name, o, message), c.outcome) << c.name;
        EXPECT_EQ(message.substr(0, expected.size()), expected) << c.name;
    }
}

// A fileref's name is the host's to resolve: neither its kind nor its
// extension is asked of the file system.
TEST(OutputTarget, LeavesFilerefsToTheHost) {
    wk3test::ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    const std::string directory = (dir / "sub").string();
    Options o;
    o.filerefs = {{"report.xlsx", (dir / "r.WK3").string()}, {directory, (dir / "s.WK3").string()}};
    for (const std::string& name : {std::string("REPORT.XLSX"), directory}) {
        std::string message;
        EXPECT_EQ(checked(name, o, message), Outcome::written) << name << ": " << message;
    }
    std::string message;
    EXPECT_EQ(checked("other.xlsx", o, message), Outcome::usage);
}

// -O DIR, typed with or without its last separator, is said with it.
TEST(OutputTarget, NamesAMissingDirectoryWithItsSeparator) {
    wk3test::ScratchDir dir;
    const std::string missing = (dir / "none").string();
    for (const std::string& typed : {missing, missing + "/"}) {
        try {
            check_output_directory(typed);
            ADD_FAILURE() << typed;
        } catch (const OutputRefused& e) {
            EXPECT_EQ(std::string(e.what()), "directory " + missing + "/ does not exist");
        }
    }
    EXPECT_NO_THROW(check_output_directory(dir.path().string()));
}

}  // namespace
