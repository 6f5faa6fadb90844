// wk3_assign when a host service fails: the status passed up, whether the
// block stays in the slot, and which filerefs stay assigned.
#include <string>

#include "tests/destination/assign_fixture.h"

namespace assign_test {
namespace {

namespace status = wk3::status;
using standin::Service;

constexpr std::int32_t injected = standin::injected_status;

struct Fault {
    Service service;
    int nth;
    std::int32_t status = injected;
};

struct FaultCase {
    const char* label;
    bool user;  // the name is a user fileref to "{d}/data.wk3", else the name "  out"
    Fault fault;
    std::int32_t status;
    std::string block_name = {};  // empty: no block left; "{d}" is the working directory
    int engine_refs = 0;
    Fault second = {Service::text_equal, 0};  // nth 0: none

    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }
};

const FaultCase fault_cases[] = {
    {"BlockAllocation", false, {Service::call_alloc, 1}, status::no_memory},
    {"TemporaryAssign", false, {Service::fileref_assign, 1}, injected},
    // A fileref the engine made goes with the block that names it.
    {"TemporaryInfo", false, {Service::fileref_info, 1}, injected},
    {"TemporaryClearNotExamined", false, {Service::fileref_clear, 1}, status::ok, "{d}/out.WK3", 2},
    // The block still holds the name as the host gave it.
    {"ExtensionBuffer", false, {Service::wide_alloc, 1}, status::no_memory, "  out"},
    {"ExtensionBuild", false, {Service::path_build, 1, -1}, status::path_build_failed},
    {"OutputAssign", false, {Service::fileref_assign, 2}, injected},
    {"FileNameBuffer", false, {Service::wide_alloc, 2}, status::no_memory, "{d}/out.WK3"},
    {"FileNameBuild", false, {Service::path_build, 2, -1}, status::path_build_failed},
    {"DirectoryAssign", false, {Service::fileref_assign, 3}, injected},
    // A split that fails leaves its parts empty, and the name is refused.
    {"ExtensionSplit", false, {Service::path_split, 1}, status::bad_name},
    {"ValidationSplit", false, {Service::path_split, 2}, status::bad_name},
    {"DirectoryOpen", false, {Service::dir_open, 1}, status::no_directory},
    {"ProbeRefuses", false, {Service::fileref_probe, 1}, status::output_refused, "{d}/out.WK3"},
    {"RefusedOutputClear",
     false,
     {Service::fileref_probe, 1},
     injected,
     {},
     1,
     {Service::fileref_clear, 3}},
    {"UserInfo", true, {Service::fileref_info, 1}, injected},
    {"UserDirectoryAssign", true, {Service::fileref_assign, 1}, injected},
    {"UserDirectoryClearNotExamined",
     true,
     {Service::fileref_clear, 1},
     status::ok,
     "{d}/data.wk3",
     1},
    {"UserFileNameBuffer", true, {Service::wide_alloc, 1}, status::no_memory, "{d}/data.wk3"},
    {"UserFileNameBuild", true, {Service::path_build, 1, -1}, status::path_build_failed},
    {"UserDirectoryOpen", true, {Service::dir_open, 1}, status::no_directory},
    {"UserProbeRefuses", true, {Service::fileref_probe, 1}, status::output_refused, "{d}/data.wk3"},
};

class AssignFault : public AssignFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    std::string in_dir(std::string text) const {
        if (auto at = text.find("{d}"); at != std::string::npos) text.replace(at, 3, dir());
        return text;
    }
};

TEST_P(AssignFault, PassesStatusAndKeepsOnlyWhatTheStepLeaves) {
    const FaultCase& c = GetParam();
    if (c.user) {
        ASSERT_EQ(host_.assign_fileref(user_ref, in_dir("{d}/data.wk3")), 0);
    }
    context(c.user ? user_ref : "  out");
    host_.fail_call(c.fault.service, c.fault.nth, c.fault.status);
    if (c.second.nth != 0) host_.fail_call(c.second.service, c.second.nth, c.second.status);

    EXPECT_EQ(assign(), c.status);

    if (c.block_name.empty()) {
        EXPECT_EQ(block(), nullptr);
        EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
    } else {
        ASSERT_NE(block(), nullptr);
        EXPECT_EQ(block_name(), in_dir(c.block_name));
    }
    EXPECT_EQ(engine_filerefs().size(), static_cast<std::size_t>(c.engine_refs));
    if (c.user) {
        EXPECT_EQ(fileref_left(user_ref), c.status != status::no_directory);
    }
    EXPECT_EQ(host_.wide_memory_use(), standin::MemoryUse{});
}

INSTANTIATE_TEST_SUITE_P(Faults, AssignFault, ::testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.label); });

using AssignFailure = AssignFixture;

// Failing before the block exists changes nothing, not even the host's name.
TEST_F(AssignFailure, FailedBlockAllocationLeavesTheNameAsGiven) {
    context("  out");
    host_.fail_call(Service::call_alloc, 1);
    EXPECT_EQ(assign(), status::no_memory);
    EXPECT_EQ(context_->physical_name(), padded("  out"));
}

// A buffer that cannot be had for the file name ends the output fileref, so
// that a retry runs every step and fills the file-name field.
TEST_F(AssignFailure, RetryAfterTheFileNameBufferRunsEveryStep) {
    context("out");
    host_.fail_call(Service::wide_alloc, 2);
    EXPECT_EQ(assign(), status::no_memory);
    ASSERT_NE(block(), nullptr);
    EXPECT_EQ(std::string(block()->fileref, 8), std::string(8, '\0'));
    EXPECT_TRUE(engine_filerefs().empty());
    EXPECT_EQ(context_->file_name(), "");
    EXPECT_EQ(context_->physical_name(), padded(dir() + "/out.WK3"));

    host_.clear_calls();
    EXPECT_EQ(assign(), status::ok);
    EXPECT_EQ(context_->file_name(), "out.WK3");
    EXPECT_EQ(block_name(), dir() + "/out.WK3");
    EXPECT_EQ(host_.call_count(Service::fileref_check), 1);  // the whole resolution ran
    EXPECT_EQ(host_.call_count(Service::path_build), 1);     // the name has its extension now
    ASSERT_EQ(engine_filerefs().size(), 1u);
    EXPECT_EQ(block_fileref(), engine_filerefs()[0]);
}

// For a user's fileref the retry resolves the stored path; the user's
// fileref itself stays assigned and is never ended by the engine.
TEST_F(AssignFailure, RetryAfterTheFileNameBufferKeepsTheUsersFileref) {
    ASSERT_EQ(host_.assign_fileref(user_ref, dir() + "/data.wk3"), 0);
    context(user_ref);
    host_.fail_call(Service::wide_alloc, 1);
    EXPECT_EQ(assign(), status::no_memory);
    ASSERT_NE(block(), nullptr);
    EXPECT_EQ(std::string(block()->fileref, 8), std::string(8, '\0'));
    EXPECT_TRUE(fileref_left(user_ref));

    EXPECT_EQ(assign(), status::ok);
    EXPECT_EQ(context_->file_name(), "data.wk3");
    EXPECT_EQ(block_name(), dir() + "/data.wk3");
    EXPECT_TRUE(fileref_left(user_ref));
}

}  // namespace
}  // namespace assign_test
