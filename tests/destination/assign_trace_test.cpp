// The host calls of whole wk3_assign runs, in order, with the texts, lengths,
// sizes and selectors the host received.
#include <string>
#include <vector>

#include "tests/destination/assign_fixture.h"

namespace assign_test {
namespace {

namespace status = wk3::status;
using standin::Service;

struct TraceCase {
    const char* label;
    std::string name;            // "{d}" is the working directory
    std::string user_path = {};  // a user fileref USERREF assigned to this path
    std::vector<std::string> dirs = {};
    std::int32_t status = status::ok;
    std::vector<std::string> trace;  // "service text number", see line()

    friend void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.label; }
};

const std::string ctl_size = std::to_string(sizeof(wk3::wk3_ctl));

const TraceCase trace_cases[] = {
    // The temporary fileref is assigned for the name as the block took it at
    // creation, leading blanks included.
    {.label = "OrdinaryName",
     .name = "  out",
     .trace = {"call_alloc  " + ctl_size, "fileref_check   out 0", "fileref_assign   out 5",
               "fileref_info #LN00001 1", "fileref_clear #LN00001 0", "path_split {d}/out {n}",
               "wide_alloc  260", "path_build {d}/out.WK3 {n}", "wide_free  0",
               "fileref_assign {d}/out.WK3 {n}", "wide_alloc  260", "path_build out.WK3 7",
               "wide_free  0", "path_split {d}/out.WK3 {n}", "fileref_assign {d} {n}",
               "dir_open #LN00003 0", "fileref_clear #LN00003 0", "dir_close  0",
               "fileref_probe #LN00002 0"}},
    {.label = "ExtensionComparedOverTheLongerLength",
     .name = "out.wk3x",
     .status = status::bad_extension,
     .trace = {"call_alloc  " + ctl_size, "fileref_check out.wk3x 0", "fileref_assign out.wk3x 8",
               "fileref_info #LN00001 1", "fileref_clear #LN00001 0", "path_split {d}/out.wk3x {n}",
               "text_equal wk3x 4", "call_free  " + ctl_size, "message_arg wk3x\\0 5"}},
    {.label = "UserFileref",
     .name = "USERREF",
     .user_path = "{d}/sub/data.wk3",
     .dirs = {"sub"},
     .trace = {"call_alloc  " + ctl_size, "fileref_check USERREF 0", "fileref_info USERREF 4095",
               "path_split {d}/sub/data.wk3 {n}", "path_split {d}/sub/data.wk3 {n}",
               "text_equal wk3 3", "wide_alloc  260", "path_build data.wk3 8", "wide_free  0",
               "path_split {d}/sub/data.wk3 {n}", "fileref_assign {d}/sub {n}",
               "dir_open #LN00001 0", "fileref_clear #LN00001 0", "dir_close  0",
               "fileref_probe USERREF 0"}},
    // The temporary fileref goes first, then the output fileref; the message
    // comes after the release.
    {.label = "MissingDirectory",
     .name = "nodir/out.wk3",
     .status = status::no_directory,
     .trace = {"call_alloc  " + ctl_size, "fileref_check nodir/out.wk3 0",
               "fileref_assign nodir/out.wk3 {n}", "fileref_info #LN00001 1",
               "fileref_clear #LN00001 0", "path_split {d}/nodir/out.wk3 {n}", "text_equal wk3 3",
               "fileref_assign {d}/nodir/out.wk3 {n}", "wide_alloc  260", "path_build out.wk3 7",
               "wide_free  0", "path_split {d}/nodir/out.wk3 {n}", "fileref_assign {d}/nodir {n}",
               "dir_open #LN00003 0", "fileref_clear #LN00003 0", "fileref_clear #LN00002 0",
               "call_free  " + ctl_size, "message_arg {d}/nodir {n}"}},
};

class AssignTrace : public AssignFixture, public ::testing::WithParamInterface<TraceCase> {
protected:
    // One call as "service text number"; a number the host took as a length of
    // a text written "{n}" equals that text's length and is shown as such.
    static std::string line(const standin::Call& call) {
        std::string text = call.text;
        for (auto at = text.find('\0'); at != std::string::npos; at = text.find('\0', at))
            text.replace(at, 1, "\\0");
        std::string number = std::to_string(call.number);
        const bool length_of_path =
            call.service == Service::path_split || call.service == Service::fileref_assign ||
            call.service == Service::path_build || call.service == Service::message_arg;
        if (length_of_path && call.text.find('/') != std::string::npos &&
            call.number == static_cast<std::int64_t>(call.text.size()))
            number = "{n}";
        return std::string(standin::service_name(call.service)) + " " + text + " " + number;
    }
    std::string expand(std::string text) const {
        for (auto at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at)) {
            text.replace(at, 3, dir());
            at += dir().size();
        }
        return text;
    }
};

TEST_P(AssignTrace, CallsTheHostInStepOrder) {
    const TraceCase& c = GetParam();
    for (const std::string& d : c.dirs) fs::create_directories(d);
    if (!c.user_path.empty()) {
        ASSERT_EQ(host_.assign_fileref("USERREF", expand(c.user_path)), 0);
    }
    context(expand(c.name));
    host_.clear_calls();

    EXPECT_EQ(assign(), c.status);

    std::vector<std::string> expected;
    for (const std::string& l : c.trace) expected.push_back(expand(l));
    std::vector<std::string> seen;
    for (const standin::Call& call : host_.calls()) seen.push_back(line(call));
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, AssignTrace, ::testing::ValuesIn(trace_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace assign_test
