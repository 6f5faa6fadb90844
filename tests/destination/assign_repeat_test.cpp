// wk3_assign called again for a data set whose block already exists.
#include <string>

#include "tests/destination/assign_fixture.h"

namespace assign_test {
namespace {

namespace status = wk3::status;
using standin::Service;

class AssignAgain : public AssignFixture {
protected:
    // A first call that succeeds, with the call record cleared after it.
    void assign_first(const std::string& name) {
        ASSERT_EQ(assign(name), status::ok);
        first_fileref_ = block_fileref();
        first_file_name_ = context_->file_name();
        host_.clear_calls();
    }
    std::string first_fileref_;
    std::string first_file_name_;
};

TEST_F(AssignAgain, SameNameOnlyValidates) {
    assign_first("out");
    // The short path only justifies the record and ends the name with a NUL.
    std::string record = context_->physical_name();
    record[dir().size() + 8] = '\0';

    EXPECT_EQ(assign(), status::ok);

    EXPECT_EQ(host_.call_count(Service::fileref_check), 0);
    EXPECT_EQ(host_.call_count(Service::fileref_info), 0);
    EXPECT_EQ(host_.call_count(Service::path_build), 0);
    EXPECT_EQ(host_.call_count(Service::wide_alloc), 0);
    ASSERT_EQ(host_.call_count(Service::fileref_assign), 1);  // the directory's temporary one
    EXPECT_EQ(host_.calls_of(Service::fileref_assign)[0].text, dir());
    EXPECT_EQ(host_.call_count(Service::fileref_probe), 1);
    EXPECT_EQ(block_fileref(), first_fileref_);
    EXPECT_EQ(context_->physical_name(), record);
    EXPECT_EQ(context_->file_name(), first_file_name_);
    EXPECT_EQ(engine_filerefs(), std::vector<std::string>{first_fileref_});
}

// The user-fileref flag is not known on the short path: a refusal deassigns
// the fileref whatever its origin.
TEST_F(AssignAgain, SameNameRefusedEndsEvenAUserFileref) {
    fs::create_directories("sub");
    ASSERT_EQ(host_.assign_fileref("USERREF", dir() + "/sub/data.wk3"), 0);
    assign_first("USERREF");
    ASSERT_EQ(block_fileref(), "USERREF");
    host_.fail_call(Service::fileref_probe, 1);

    EXPECT_EQ(assign(), status::output_refused);

    EXPECT_NE(block(), nullptr);
    EXPECT_FALSE(fileref_left("USERREF"));
    ASSERT_TRUE(host_.message_arg().has_value());
    EXPECT_EQ(host_.message_arg()->text, dir() + "/sub/data.wk3" + std::string(1, '\0'));
}

// A refused output's fileref is ended and its name gone from the block: a
// retry resolves afresh, and nothing deassigns the old name again.
TEST_F(AssignAgain, RetryAfterARefusedOutputResolvesAfresh) {
    fs::create_directories("out.WK3");
    context("out");
    ASSERT_EQ(assign(), status::output_refused);
    ASSERT_NE(block(), nullptr);
    EXPECT_EQ(std::string(block()->fileref, 8), std::string(8, '\0'));
    EXPECT_TRUE(engine_filerefs().empty());
    const int clears = host_.call_count(Service::fileref_clear);

    fs::remove("out.WK3");
    EXPECT_EQ(assign(), status::ok);
    EXPECT_EQ(host_.call_count(Service::fileref_check), 2);  // the whole resolution ran
    ASSERT_EQ(engine_filerefs().size(), 1u);
    EXPECT_EQ(block_fileref(), engine_filerefs()[0]);
    // Its temporary fileref and the directory's: nothing cleared twice.
    const auto cleared = host_.calls_of(Service::fileref_clear);
    EXPECT_EQ(static_cast<int>(cleared.size()), clears + 2);
    for (const standin::Call& call : cleared) EXPECT_EQ(call.result, 0) << call.text;
}

// A close after the refusal has no fileref left to end.
TEST_F(AssignAgain, CloseAfterARefusedOutputDeassignsNothing) {
    fs::create_directories("out.WK3");
    context("out");
    ASSERT_EQ(assign(), status::output_refused);
    host_.clear_calls();
    context_->set_request(wk3::layout::request::close);
    EXPECT_EQ(wk3::wk3_io(context_->get()), status::ok);
    EXPECT_EQ(host_.call_count(Service::fileref_clear), 0);
    EXPECT_EQ(block(), nullptr);
}

// A host that fills 1 KiB of the information record, for a name and for a
// user's fileref, leaves the resolution as it is with the named fields alone.
TEST_F(AssignAgain, InformationRecordOfAKibibyte) {
    ASSERT_EQ(host_.assign_fileref("USERREF", dir() + "/data.wk3"), 0);
    host_.set_info_fill(1024);
    for (const std::string& name : {std::string("out"), std::string("USERREF")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(assign(name), status::ok);
        ASSERT_NE(block(), nullptr);
        EXPECT_EQ(block_name(), dir() + (name == "out" ? "/out.WK3" : "/data.wk3"));
        EXPECT_EQ(context_->file_name(), name == "out" ? "out.WK3" : "data.wk3");
        wk3::wk3_ctl_release(context_->get());
    }
}

// The engine's fileref for the old name is ended, not left without an owner.
TEST_F(AssignAgain, OtherNameResolvesAfreshAndEndsTheOldFileref) {
    assign_first("out");
    context_->set_physical_name("other.wk3");

    EXPECT_EQ(assign(), status::ok);

    EXPECT_EQ(block_name(), dir() + "/other.wk3");
    EXPECT_EQ(context_->file_name(), "other.wk3");
    EXPECT_NE(block_fileref(), first_fileref_);
    EXPECT_FALSE(fileref_left(first_fileref_));
    EXPECT_TRUE(fileref_left(block_fileref()));
    EXPECT_EQ(engine_filerefs(), std::vector<std::string>{block_fileref()});
    // The old output fileref and the two temporary ones.
    const auto cleared = host_.calls_of(Service::fileref_clear);
    ASSERT_EQ(cleared.size(), 3u);
    for (const standin::Call& call : cleared) EXPECT_EQ(call.result, 0) << call.text;
}

// A user's fileref is the user's to end, also when the data set moves on to
// another name.
TEST_F(AssignAgain, OtherNameKeepsAUserFileref) {
    ASSERT_EQ(host_.assign_fileref("USERREF", dir() + "/data.wk3"), 0);
    assign_first("USERREF");
    ASSERT_EQ(block_fileref(), "USERREF");
    context_->set_physical_name("other.wk3");

    EXPECT_EQ(assign(), status::ok);

    EXPECT_TRUE(fileref_left("USERREF"));
    EXPECT_EQ(engine_filerefs(), std::vector<std::string>{block_fileref()});
}

// Without a fileref the block's own name is resolved, whatever the host holds now.
TEST_F(AssignAgain, BlockWithoutFilerefResolvesItsOwnName) {
    context("first");
    ASSERT_EQ(wk3::wk3_ctl_create(context_->get()), status::ok);
    context_->set_physical_name("second");

    EXPECT_EQ(assign(), status::ok);

    EXPECT_EQ(block_name(), dir() + "/first.WK3");
    EXPECT_EQ(context_->physical_name(), padded(dir() + "/first.WK3"));
    EXPECT_EQ(context_->file_name(), "first.WK3");
}

// An empty name ends the data set's block even when it holds a fileref.
TEST_F(AssignAgain, EmptyNameReleasesAnExistingBlock) {
    for (const std::string& empty : {std::string(), std::string("\0x", 2)}) {
        assign_first("out");
        context_->set_physical_name(empty);
        EXPECT_EQ(assign(), status::bad_name);
        EXPECT_EQ(block(), nullptr);
        EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
    }
}

}  // namespace
}  // namespace assign_test
