#include "tools/wk3export/cli/resolve.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/wk3export/input/input_error.h"

namespace wk3export {
namespace {

using namespace std::string_literals;

// The encoding as the command line gives it, else as the first bytes show
// it, else UTF-8; said only where the bytes showed it, and the source left
// at its start for the reading that follows.
TEST(Resolve, TheEncodingFromTheOptionOrTheFirstBytes) {
    struct Case {
        std::string bytes;
        const char* given;
        const char* name;
        const char* said;
    };
    const Case cases[] = {
        {"a,b\n1,2\n", nullptr, "UTF-8", ""},
        {"\xFF\xFE"s + "a\0,\0b\0\n\0"s, nullptr, "UTF-16LE", "UTF-16LE by its byte-order mark"},
        {"a\0,\0b\0\n\0"s, nullptr, "UTF-16LE", "UTF-16LE by its NUL bytes (no byte-order mark)"},
        {"\xFF\xFE"s + "a\0,\0b\0\n\0"s, "CP1252", "CP1252", ""},
        {"a,b\n", "ISO-8859-1", "ISO-8859-1", ""},
    };
    for (const Case& c : cases) {
        Options o;
        if (c.given) o.input_encoding = c.given;
        MemorySource source(c.bytes);
        const InputEncoding e = resolve_encoding(source, o);
        EXPECT_EQ(e.name, c.name) << c.name;
        EXPECT_EQ(e.said(), c.said) << c.name;
        char first = 0;
        ASSERT_EQ(source.read(&first, 1), 1u);
        EXPECT_EQ(first, c.bytes[0]) << c.name;
    }
}

// The dialect the first records show goes into the options; what they
// cannot tell is refused with what to give.
TEST(Resolve, TheDialectIntoTheOptionsOrARefusal) {
    Options o;
    MemorySource semicolons("a;b;c\n1;2;3\n4;5;6\n");
    EXPECT_EQ(resolve_dialect(semicolons, o).delimiter, ';');
    EXPECT_EQ(o.delimiter, ';');

    Options skipping;
    skipping.comment = '#';
    std::string comments;
    while (comments.size() < (70u << 10)) comments += "# a note\n";
    MemorySource all_comments(comments + "a\n1\n");
    try {
        resolve_dialect(all_comments, skipping);
        ADD_FAILURE() << "lines skipped past the sample were accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("--comment skips all of the first 64 KiB", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace wk3export
