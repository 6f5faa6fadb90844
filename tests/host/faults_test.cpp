// Fault injection: the nth call from now fails with the given status (or a
// null block, a refusal), several at once, and failed calls are still recorded;
// calls are counted always and recorded when asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"

namespace {

using namespace wk3;
using hosttest::HostTest;
using standin::Service;

using Faults = HostTest;

std::int32_t equal_ab() { return host_text_equal("ab", "AB", 2); }

TEST_F(Faults, NthAllocationFromNowReturnsNull) {
    void* first = host_wide_alloc(4);
    // The count starts here, so the first block is outside it: second is call 1 and passes, third
    // is call 2 and fails, and fourth passes because a fault fires once.
    host_.fail_call(Service::wide_alloc, 2);
    void* second = host_wide_alloc(4);
    void* third = host_wide_alloc(4);
    void* fourth = host_wide_alloc(4);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    const auto calls = host_.calls_of(Service::wide_alloc);
    ASSERT_EQ(calls.size(), 4u);
    // Index 2 is third, as the records also hold the allocation made before the arming. For this
    // service the result is 1 for a block and 0 for null, not a status.
    EXPECT_EQ(calls[2].result, 0);
    EXPECT_EQ(calls[3].result, 1);
    EXPECT_EQ(host_.wide_memory_use().blocks, 3u);
    for (void* b : {first, second, fourth}) host_wide_free(b);
}

TEST_F(Faults, SeveralPendingFailuresEachWithTheirStatus) {
    host_.fail_call(Service::text_equal, 1, 11);
    // Both counts start from the arming and not from one another: 1 hits the first call with 11, 3
    // hits the third with 33, and the calls between and after return 0.
    host_.fail_call(Service::text_equal, 3, 33);
    EXPECT_EQ(equal_ab(), 11);
    EXPECT_EQ(equal_ab(), 0);
    EXPECT_EQ(equal_ab(), 33);
    EXPECT_EQ(equal_ab(), 0);
    const auto calls = host_.calls_of(Service::text_equal);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].result, 33);
}

TEST_F(Faults, ClearedFaultsDoNotFire) {
    host_.fail_call(Service::text_equal, 1);
    host_.clear_faults();
    EXPECT_EQ(equal_ab(), 0);
}

TEST_F(Faults, ProbeFailsAsRefusalCheckAsNotAFilerefOthersWithTheStatus) {
    ASSERT_EQ(host_.assign_fileref("out", path("x.WK3")), 0);
    const std::string out = field8("OUT");
    std::string field(256, ' ');
    field.replace(0, 3, "OUT");
    // Both calls have to succeed first, or the failures below could come from a bad name. Their
    // good results are opposite: nonzero from the probe, 0 from the check.
    ASSERT_NE(host_fileref_probe(out.data()), 0);
    ASSERT_EQ(host_fileref_check(field.data()), 0);

    host_.fail_call(Service::fileref_probe, 1);
    host_.fail_call(Service::fileref_check, 1);
    host_.fail_call(Service::option_get, 1, 0x1234);
    EXPECT_EQ(host_fileref_probe(out.data()), 0);
    EXPECT_NE(host_fileref_check(field.data()), 0);
    // The option exists, so the status below can come only from the injected fault and not from a
    // missing name.
    host_.set_option("SS_MISS", "Y");
    char value[8];
    std::int32_t length = -5;
    EXPECT_EQ(host_option_get("SS_MISS", 7, value, 8, &length), 0x1234);
    EXPECT_EQ(length, -5);  // a failed call writes nothing
}

// The stand-in notes the flag as each service is entered: the engine sets it
// before the call, not after.
TEST_F(Faults, EveryServiceIsEnteredWithItsTableFlagSet) {
    const std::string ref = field8("NONE");
    const std::string name(256, ' ');
    char text[2] = {'a', 'b'};
    char value[8];
    std::int32_t length = 0;
    unsigned char info[layout::info_record::lent_size] = {};
    void* handle = nullptr;
    char member[260], dir[260], extension[8];
    std::int32_t dir_length = 260, member_length = 260, extension_length = 8;
    char* built = nullptr;
    // The lambdas hold the buffers above by reference. Their results are dropped because a refused
    // call, such as one for the unassigned NONE, still enters its service.
    const std::vector<std::pair<Service, std::function<void()>>> calls = {
        {Service::text_equal, [] { (void)host_text_equal("a", "a", 1); }},
        {Service::upcase, [&] { host_upcase(text, 2); }},
        {Service::option_get, [&] { (void)host_option_get("X", 1, value, 8, &length); }},
        {Service::message_arg, [] { host_message_arg("m", 1); }},
        {Service::path_split,
         [&] {
             (void)host_path_split("/a/b.c", 6, dir, &dir_length, member, &member_length, extension,
                                   &extension_length);
         }},
        {Service::path_build,
         [&] { (void)host_path_build("", 0, "b", 1, "c", 1, &built, &length); }},
        {Service::fileref_clear, [&] { (void)host_fileref_clear(ref.data()); }},
        {Service::fileref_check, [&] { (void)host_fileref_check(name.data()); }},
        {Service::fileref_info,
         [&] { (void)host_fileref_info(nullptr, ref.data(), layout::info_user_fileref, info); }},
        {Service::fileref_probe, [&] { (void)host_fileref_probe(ref.data()); }},
        {Service::dir_open, [&] { (void)host_dir_open(&handle, ref.data()); }},
    };
    for (const auto& [service, call] : calls) {
        SCOPED_TRACE(standin::service_name(service));
        // Without this a flag left by an earlier entry could pass for one set before this call.
        host_.clear_usage_flags();
        host_.clear_calls();
        call();
        const auto made = host_.calls_of(service);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].flag_on_entry, 1);
    }
    host_.clear_calls();
    void* block = host_wide_alloc(8);
    host_wide_free(block);
    for (const standin::Call& c : host_.calls()) EXPECT_EQ(c.flag_on_entry, -1);  // no table
}

TEST_F(Faults, EveryServiceCallMarksItsTableFlag) {
    host_.clear_usage_flags();
    EXPECT_EQ(host_text_equal("a", "a", 1), 0);
    // Flags 0 and 39 are read before upcase and fileref_clear run, so a call that marked more than
    // its own flag would show.
    EXPECT_EQ(host_.usage_flag(1), 1);
    EXPECT_EQ(host_.usage_flag(0), 0);
    EXPECT_EQ(host_.usage_flag(39), 0);
    char text[2] = {'a', 'b'};
    host_upcase(text, 2);
    EXPECT_EQ(host_.usage_flag(0), 1);
    EXPECT_NE(host_fileref_clear(field8("NONE").data()), 0);  // no such fileref
    EXPECT_EQ(host_.usage_flag(39), 1);
}

// A long run keeps nothing per call unless a test asks: calls are counted
// always, recorded only while recording is on.
TEST(CallRecord, CountsAlwaysAndRecordsOnlyWhenAsked) {
    standin::Host host;
    host_vector = host.vector();
    EXPECT_EQ(equal_ab(), 0);
    EXPECT_EQ(host.call_count(Service::text_equal), 1);
    // With recording off, reading the records throws; an empty list could be mistaken for no calls
    // made.
    EXPECT_THROW(host.calls(), std::logic_error);
    EXPECT_THROW(host.calls_of(Service::text_equal), std::logic_error);
    EXPECT_THROW(host.read_text_of(Service::text_equal), std::logic_error);

    host.record_calls(true);
    EXPECT_EQ(equal_ab(), 0);
    EXPECT_EQ(host.call_count(Service::text_equal), 2);
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].text, "ab");

    // This resets the count as well as the records, but leaves recording on, since calls() does
    // not throw afterwards.
    host.clear_calls();
    EXPECT_EQ(host.call_count(Service::text_equal), 0);
    EXPECT_TRUE(host.calls().empty());
    host_vector = nullptr;
}

}  // namespace
