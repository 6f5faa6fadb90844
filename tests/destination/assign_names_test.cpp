// One call of wk3_assign per output name: what the block, the host's record,
// the file-name field, the filerefs and the message argument hold afterwards.
#include <optional>
#include <string>
#include <vector>

#include "tests/destination/assign_fixture.h"

namespace assign_test {
namespace {

using namespace std::string_literals;
namespace status = wk3::status;

// How the fileref held by the block is checked. With engine it must be the single "#LN" fileref
// left assigned, with user it must be USERREF. Both none and any skip the comparison: none goes
// with rows that expect no block, any with a row whose block stays but whose fileref is not
// compared.
enum class Ref { none, engine, user, any };

// In every text "{d}" stands for the working directory and "{m}" for a member
// name that makes "{d}/{m}.wk3" path_length bytes long.
struct NameCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    std::string name;
    // Also steers the checks: no_directory means a user fileref is expected to be gone, and
    // anything but ok together with a path_length adds the checks for overlong paths.
    std::int32_t status;
    // Compared over all 256 bytes. A refusal before the path is resolved leaves the name followed
    // by a NUL, so "out.xls\0" is 8 bytes and then 248 blanks.
    std::string record;           // the host's name text, before blank padding
    std::string block_name = {};  // empty: no block left in the slot
    Ref ref = Ref::none;
    // Compared only in rows that expect a block.
    std::string file_name = {};
    int engine_refs = 0;  // "#LN" filerefs left assigned
    // No value means that no message argument may be set, which differs from a message of one NUL.
    // A trailing NUL written here counts in the length: "xls\0" is 4.
    std::optional<std::string> message = {};
    std::string user_path = {};          // a user fileref USERREF assigned to this path
    std::vector<std::string> dirs = {};  // directories made beforehand
    // Zero for rows without "{m}". Quotes are not counted, so 254 inside two quotes fills the 256
    // bytes of the name exactly and 255 is one too many.
    int path_length = 0;

    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

// Members left out of a row take the defaults of NameCase, and those given must follow its order
// of declaration. Texts with a NUL inside need the s suffix, since a plain literal would end at
// the first NUL. The length rows come in pairs around a limit, such as 256 accepted and 257
// refused.
const NameCase name_cases[] = {
    {.label = "AllBlank", .name = "", .status = status::bad_name, .record = ""},
    {.label = "NulFirst", .name = "\0abc"s, .status = status::bad_name, .record = "\0abc"s},
    {.label = "StarAfterLeadingBlanks",
     .name = "   a*b",
     .status = status::wildcard,
     .record = "a*b\0"s},
    {.label = "QuestionMark",
     .name = "x?y.wk3",
     .status = status::wildcard,
     .record = "x?y.wk3\0"s},
    {.label = "NoExtension",
     .name = "   out",
     .status = status::ok,
     .record = "{d}/out.WK3",
     .block_name = "{d}/out.WK3",
     .ref = Ref::engine,
     .file_name = "out.WK3",
     .engine_refs = 1},
    {.label = "LowerCaseExtensionKept",
     .name = "out.wk3",
     .status = status::ok,
     .record = "{d}/out.wk3",
     .block_name = "{d}/out.wk3",
     .ref = Ref::engine,
     .file_name = "out.wk3",
     .engine_refs = 1},
    {.label = "Subdirectory",
     .name = "sub/data",
     .status = status::ok,
     .record = "{d}/sub/data.WK3",
     .block_name = "{d}/sub/data.WK3",
     .ref = Ref::engine,
     .file_name = "data.WK3",
     .engine_refs = 1,
     .dirs = {"sub"}},
    {.label = "ForeignExtension",
     .name = "out.xls",
     .status = status::bad_extension,
     .record = "out.xls\0"s,
     .message = "xls\0"s},
    // Compared over three bytes at least: a shorter extension is no prefix match.
    {.label = "ShortExtension",
     .name = "out.wk",
     .status = status::bad_extension,
     .record = "out.wk\0"s,
     .message = "wk\0"s},
    // The default is added to an empty member too; the result has no extension.
    // The output fileref made for it goes with the refused block.
    {.label = "NoMember",
     .name = "sub/",
     .status = status::bad_name,
     .record = "{d}/sub/.WK3",
     .dirs = {"sub"}},
    // An extension longer than the host's split takes leaves the parts empty.
    {.label = "ExtensionPastTheSplitBuffer",
     .name = "out.abcdefgh",
     .status = status::bad_name,
     .record = ".WK3"},
    {.label = "ApostrophesKept",
     .name = "'my report'",
     .status = status::ok,
     .record = "'{d}/my report.WK3'",
     .block_name = "'{d}/my report.WK3'",
     .ref = Ref::engine,
     .file_name = "my report.WK3",
     .engine_refs = 1},
    {.label = "DoubleQuotesKept",
     .name = "\"my report.wk3\"",
     .status = status::ok,
     .record = "\"{d}/my report.wk3\"",
     .block_name = "\"{d}/my report.wk3\"",
     .ref = Ref::engine,
     .file_name = "my report.wk3",
     .engine_refs = 1},
    // The quote is looked for in the name as the block took it, before justification.
    {.label = "QuoteAfterLeadingBlanksDropped",
     .name = "  'my report'",
     .status = status::ok,
     .record = "{d}/my report.WK3",
     .block_name = "{d}/my report.WK3",
     .ref = Ref::engine,
     .file_name = "my report.WK3",
     .engine_refs = 1},
    {.label = "UserFileref",
     .name = user_ref,
     .status = status::ok,
     .record = "{d}/sub/data.wk3",
     .block_name = "{d}/sub/data.wk3",
     .ref = Ref::user,
     .file_name = "data.wk3",
     .user_path = "{d}/sub/data.wk3",
     .dirs = {"sub"}},
    // Leading blanks make the name a path: the host finds no fileref in it.
    {.label = "BlanksBeforeAFilerefName",
     .name = "  " + user_ref,
     .status = status::ok,
     .record = "{d}/USERREF.WK3",
     .block_name = "{d}/USERREF.WK3",
     .ref = Ref::engine,
     .file_name = "USERREF.WK3",
     .engine_refs = 1,
     .user_path = "{d}/sub/data.wk3",
     .dirs = {"sub"}},
    {.label = "UserFilerefWithoutExtension",
     .name = user_ref,
     .status = status::bad_extension,
     .record = user_ref + "\0"s,
     .message = "\0"s,
     .user_path = "{d}/data"},
    {.label = "UserFilerefMemberQuoted",
     .name = user_ref,
     .status = status::bad_name,
     .record = user_ref + "\0"s,
     .user_path = "{d}/'data.wk3"},
    {.label = "MissingDirectory",
     .name = "nodir/out",
     .status = status::no_directory,
     .record = "{d}/nodir/out.WK3",
     .message = "{d}/nodir"},
    {.label = "MissingDirectoryEndsUserFileref",
     .name = user_ref,
     .status = status::no_directory,
     .record = "{d}/nodir/data.wk3",
     .message = "{d}/nodir",
     .user_path = "{d}/nodir/data.wk3"},
    {.label = "OutputIsDirectory",
     .name = "out",
     .status = status::output_refused,
     .record = "{d}/out.WK3",
     .block_name = "{d}/out.WK3",
     .ref = Ref::any,
     .file_name = "out.WK3",
     .message = "{d}/out.WK3\0"s,
     .dirs = {"out.WK3"}},
    {.label = "OutputIsDirectoryKeepsUserFileref",
     .name = user_ref,
     .status = status::output_refused,
     .record = "{d}/box.wk3",
     .block_name = "{d}/box.wk3",
     .ref = Ref::user,
     .file_name = "box.wk3",
     .message = "{d}/box.wk3\0"s,
     .user_path = "{d}/box.wk3",
     .dirs = {"box.wk3"}},
    {.label = "PathOfFullNameWidth",
     .name = "{m}.wk3",
     .status = status::ok,
     .record = "{d}/{m}.wk3",
     .block_name = "{d}/{m}.wk3",
     .ref = Ref::engine,
     .file_name = "{m}.wk3",
     .engine_refs = 1,
     .path_length = 256},
    {.label = "PathPastNameWidth",
     .name = "{m}.wk3",
     .status = status::bad_name,
     .record = "{m}.wk3\0"s,
     .path_length = 257},
    {.label = "QuotedPathOfFullNameWidth",
     .name = "'{m}.wk3'",
     .status = status::ok,
     .record = "'{d}/{m}.wk3'",
     .block_name = "'{d}/{m}.wk3'",
     .ref = Ref::engine,
     .file_name = "{m}.wk3",
     .engine_refs = 1,
     .path_length = 254},
    {.label = "QuotedPathPastNameWidth",
     .name = "'{m}.wk3'",
     .status = status::bad_name,
     .record = "'{m}.wk3'\0"s,
     .path_length = 255},
    {.label = "PathPastWorkingBuffer",
     .name = "{m}.wk3",
     .status = status::bad_name,
     .record = "{m}.wk3\0"s,
     .path_length = 262},
    {.label = "UserPathPastNameWidth",
     .name = user_ref,
     .status = status::bad_name,
     .record = user_ref + "\0"s,
     .user_path = "{d}/{m}.wk3",
     .path_length = 258},
    {.label = "UserPathPastWorkingBuffer",
     .name = user_ref,
     .status = status::bad_name,
     .record = user_ref + "\0"s,
     .user_path = "{d}/{m}.wk3",
     .path_length = 262},
};

class AssignName : public AssignFixture, public ::testing::WithParamInterface<NameCase> {
protected:
    // Usable only inside a running test, as the directory and the row's path_length both enter the
    // result. Text without placeholders comes back unchanged, embedded NULs included.
    std::string expand(std::string text) const {
        replace(text, "{d}", dir());
        replace(text, "{m}", member());
        return text;
    }
    // The 5 covers the slash and ".wk3". With a directory of 20 bytes and a path_length of 256 the
    // member gets 231 letters: 20 + 1 + 231 + 4 = 256. The sum is done in int so that a
    // path_length of 0 or a long directory gives a negative number and an empty member, not a huge
    // unsigned length.
    std::string member() const {
        const int length = GetParam().path_length - static_cast<int>(dir().size()) - 5;
        return length > 0 ? std::string(static_cast<std::size_t>(length), 'm') : "";
    }

private:
    // The search goes on behind the inserted value, so a value that contains the key is not
    // expanded again and the loop ends.
    static void replace(std::string& text, const std::string& key, const std::string& value) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            text.replace(at, key.size(), value);
            at += value.size();
        }
    }
};

// Directories and the user fileref must exist before the call, because the outcome depends on
// them. Each row runs in its own fixture and so starts with an empty directory and no block.
TEST_P(AssignName, LeavesBlockRecordAndFilerefsAsResolved) {
    const NameCase& c = GetParam();
    // With an empty member the path would not have the length the row is about, and the row would
    // test something else.
    if (c.path_length != 0) {
        ASSERT_FALSE(member().empty()) << "working directory too long";
    }
    // Relative names land in the scratch directory, which the fixture has made the current one.
    for (const std::string& d : c.dirs) fs::create_directories(d);
    if (!c.user_path.empty()) {
        ASSERT_EQ(host_.assign_fileref(user_ref, expand(c.user_path)), 0);
    }
    context(expand(c.name));

    EXPECT_EQ(assign(), c.status);

    EXPECT_EQ(context_->physical_name(), padded(expand(c.record)));
    // A refused block must be gone from the slot and its memory given back to the host.
    if (c.block_name.empty()) {
        EXPECT_EQ(block(), nullptr);
        EXPECT_EQ(host_.call_memory_use(), standin::MemoryUse{});
    } else {
        // Stops the test here on a null block, which the readers below would dereference.
        ASSERT_NE(block(), nullptr);
        EXPECT_EQ(block_name(), expand(c.block_name));
        // The line above reads only name_length bytes; this one also shows that the rest of the
        // field is blank.
        EXPECT_EQ(std::string(block()->name, 256), padded(expand(c.block_name)));
        EXPECT_EQ(context_->file_name(), expand(c.file_name));
    }
    // The count is asserted first because the next line takes element 0.
    if (c.ref == Ref::engine) {
        ASSERT_EQ(engine_filerefs().size(), 1u);
        EXPECT_EQ(block_fileref(), engine_filerefs()[0]);
    } else if (c.ref == Ref::user) {
        EXPECT_EQ(block_fileref(), user_ref);
    }
    // Temporary filerefs start with "#LN" as well, so this count also shows that they were
    // cleared.
    EXPECT_EQ(engine_filerefs().size(), static_cast<std::size_t>(c.engine_refs));
    // Of the refusals only a missing directory ends the user's fileref on a first call; a bad
    // extension, a bad name or a refused output leaves it assigned. Rows without a user_path
    // expect no USERREF at all.
    const bool user_ref_left = !c.user_path.empty() && c.status != status::no_directory;
    EXPECT_EQ(fileref_left(user_ref), user_ref_left);

    const auto message = host_.message_arg();
    // Presence has to agree before the text is compared, since the row's optional is dereferenced
    // below.
    ASSERT_EQ(message.has_value(), c.message.has_value());
    if (message) {
        EXPECT_EQ(message->index, 1);
        EXPECT_EQ(message->text, expand(*c.message));
        EXPECT_EQ(message->length, static_cast<std::int32_t>(expand(*c.message).size()));
    }
    // Wide memory is used only during the call, so none may be left whether it succeeds or not.
    EXPECT_EQ(host_.wide_memory_use(), standin::MemoryUse{});

    if (c.path_length != 0 && c.status != status::ok) {
        // A path the name field cannot hold whole gets no fileref under any cut of it.
        for (const standin::Call& call : host_.calls_of(standin::Service::fileref_assign)) {
            // The name as given is allowed because the temporary fileref is assigned for it before
            // the full path is known.
            EXPECT_EQ(call.text, expand(c.name));
        }
        // These rows make no directories beforehand, so an entry found here would come from the
        // call, for instance a file under a shortened name.
        EXPECT_TRUE(fs::is_empty(cwd_.path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, AssignName, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace assign_test
