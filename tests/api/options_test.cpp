// The options struct as callers of older and newer headers hand it over, the
// version entries, and each status by name.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/api/writer_fixture.h"

namespace api_test {
namespace {

// What a caller compiled before `split` was added knew of the struct.
constexpr std::size_t older_size = offsetof(kvlwk3_options, split);

TEST(Options, InitWritesNothingBeyondTheCallersSize) {
    std::vector<unsigned char> bytes(sizeof(kvlwk3_options) + 16, 0xAB);
    auto* o = reinterpret_cast<kvlwk3_options*>(bytes.data());
    kvlwk3_options_init_size(o, older_size);
    EXPECT_EQ(o->size, older_size);
    EXPECT_EQ(o->code_page, nullptr);
    EXPECT_EQ(o->names_row, 1);
    EXPECT_EQ(o->sync, 1);
    EXPECT_EQ(o->engine, nullptr);
    for (std::size_t k = older_size; k < bytes.size(); ++k) ASSERT_EQ(bytes[k], 0xAB) << k;
    kvlwk3_options full;
    kvlwk3_options_init(&full);
    EXPECT_EQ(full.size, sizeof full);
    EXPECT_EQ(full.split, 0);
}

class OptionsSize : public WriterTest {
protected:
    // A writer's status at open for options of `size` bytes, the bytes beyond
    // what this header knows set to `beyond`.
    int open_with(std::size_t size, unsigned char tail, kvlwk3_writer** w) {
        bytes_.assign(sizeof(kvlwk3_options) + 16, tail);
        auto* o = reinterpret_cast<kvlwk3_options*>(bytes_.data());
        kvlwk3_options_init_size(o, std::min(size, sizeof(kvlwk3_options)));
        o->size = size;
        o->engine = ENGINE_LIBRARY;
        o->sync = 0;
        return kvlwk3_open(path("sized").c_str(), o, w);
    }
    std::vector<unsigned char> bytes_;
};

// An older caller's struct ends before `split`: what lies after it is not
// read, so the writer refuses a row beyond the worksheet instead of splitting.
TEST_F(OptionsSize, AnOlderCallersStructIsReadOnlyAsFarAsItsSize) {
    kvlwk3_writer* w = nullptr;
    ASSERT_EQ(open_with(older_size, 0xFF, &w), KVLWK3_OK) << kvlwk3_last_message();
    ASSERT_EQ(kvlwk3_add_column(w, "n", KVLWK3_NUMBER, 0, nullptr), KVLWK3_OK);
    std::vector<double> values(8191, 1.0);
    ASSERT_EQ(kvlwk3_put_numbers(w, values.data(), values.size()), KVLWK3_OK);
    EXPECT_EQ(kvlwk3_put_number(w, 1), KVLWK3_TOO_MANY_ROWS);
    kvlwk3_abandon(w);
}

TEST_F(OptionsSize, ANewerCallersStructIsTakenWhenWhatItAddsIsZero) {
    kvlwk3_writer* w = nullptr;
    ASSERT_EQ(open_with(sizeof(kvlwk3_options) + 8, 0, &w), KVLWK3_OK) << kvlwk3_last_message();
    kvlwk3_abandon(w);
    EXPECT_EQ(open_with(sizeof(kvlwk3_options) + 8, 1, &w), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(w, nullptr);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("does not know"), std::string::npos);
}

TEST_F(OptionsSize, OptionsNeverInitialisedAreRefused) {
    kvlwk3_options o;
    std::memset(&o, 0, sizeof o);
    kvlwk3_writer* w = nullptr;
    EXPECT_EQ(kvlwk3_open(path("zero").c_str(), &o, &w), KVLWK3_BAD_ARGUMENT);
    EXPECT_EQ(w, nullptr);
    EXPECT_NE(std::string(kvlwk3_last_message()).find("kvlwk3_options_init"), std::string::npos);
}

TEST(Version, TheProjectsOneVersionInTheHeaderAndTheLibrary) {
    EXPECT_STREQ(kvlwk3_version(), PROJECT_VERSION);
    EXPECT_STREQ(KVLWK3_VERSION, PROJECT_VERSION);
    EXPECT_EQ(std::to_string(KVLWK3_VERSION_MAJOR) + "." + std::to_string(KVLWK3_VERSION_MINOR) +
                  "." + std::to_string(KVLWK3_VERSION_PATCH),
              PROJECT_VERSION);
    EXPECT_EQ(KVLWK3_VERSION_NUMBER,
              KVLWK3_VERSION_MAJOR * 10000 + KVLWK3_VERSION_MINOR * 100 + KVLWK3_VERSION_PATCH);
}

TEST(StatusName, EachStatusByItsNameAndInWords) {
    const struct {
        int status;
        const char* name;
    } statuses[] = {{KVLWK3_OK, "KVLWK3_OK"},
                    {KVLWK3_BAD_ARGUMENT, "KVLWK3_BAD_ARGUMENT"},
                    {KVLWK3_BAD_STATE, "KVLWK3_BAD_STATE"},
                    {KVLWK3_BAD_NAME, "KVLWK3_BAD_NAME"},
                    {KVLWK3_BAD_FORMAT, "KVLWK3_BAD_FORMAT"},
                    {KVLWK3_BAD_VALUE, "KVLWK3_BAD_VALUE"},
                    {KVLWK3_TOO_MANY_COLUMNS, "KVLWK3_TOO_MANY_COLUMNS"},
                    {KVLWK3_TOO_MANY_ROWS, "KVLWK3_TOO_MANY_ROWS"},
                    {KVLWK3_NO_ENGINE, "KVLWK3_NO_ENGINE"},
                    {KVLWK3_ENGINE_FAILED, "KVLWK3_ENGINE_FAILED"},
                    {KVLWK3_NO_MEMORY, "KVLWK3_NO_MEMORY"},
                    {KVLWK3_NOT_READABLE, "KVLWK3_NOT_READABLE"},
                    {KVLWK3_END, "KVLWK3_END"}};
    std::set<std::string> texts;
    for (const auto& s : statuses) {
        EXPECT_STREQ(kvlwk3_status_name(s.status), s.name);
        texts.insert(kvlwk3_status_text(s.status));
    }
    EXPECT_EQ(texts.size(), std::size(statuses));
    EXPECT_STREQ(kvlwk3_status_name(99), "KVLWK3_UNKNOWN_STATUS");
    EXPECT_STREQ(kvlwk3_status_name(-1), "KVLWK3_UNKNOWN_STATUS");
    EXPECT_STRNE(kvlwk3_status_text(99), "");
}

}  // namespace
}  // namespace api_test
