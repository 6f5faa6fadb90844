// Every status the engine or the host returns has words of its own, and the
// tools print them with the status.
#include "host/status_meaning.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/status.h"
#include "host/host.h"

namespace {

namespace status = wk3::status;

// Asks for the words of each listed status and requires that they differ from the answer for an
// undefined number and from each other. The list is kept by hand, so a new status is covered only
// once it is added here. The other test fixes the printed form, with the words first and the
// number after them.
TEST(StatusMeaning, EveryStatusOfTheEngineAndTheHostHasItsOwnWords) {
    const std::int32_t statuses[] = {
        status::no_memory,
        status::bad_state,
        status::bad_name,
        status::wildcard,
        status::bad_extension,
        status::path_build_failed,
        status::no_directory,
        status::output_refused,
        status::request_refused,
        status::date_out_of_range,
        status::worksheet_full,
        standin::injected_status,
        standin::status_no_value,
        standin::status_no_fileref,
        standin::status_empty_path,
        standin::status_open_failed,
        standin::status_write_failed,
        standin::status_bad_handle,
        standin::status_out_of_order,
        standin::status_rename_failed,
        standin::status_no_directory,
        standin::status_too_long,
        standin::status_bad_pool,
        standin::status_bad_selector,
        standin::status_nul_in_path,
    };
    // The fallback sentence is taken from the function itself, so a listed status without words of
    // its own is caught by comparison.
    const std::string unknown = standin::status_meaning(0x12345678);
    std::set<std::string> said;
    for (std::int32_t s : statuses) {
        const std::string meaning = standin::status_meaning(s);
        EXPECT_NE(meaning, unknown) << std::hex << s;
        // insert reports false when the text is already in the set, which names the sentence
        // shared by two statuses.
        EXPECT_TRUE(said.insert(meaning).second) << "said of two statuses: " << meaning;
    }
    EXPECT_EQ(unknown, "a status neither the engine nor the host defines");
}

TEST(StatusMeaning, InWordsTheMeaningComesBeforeTheStatus) {
    EXPECT_EQ(standin::status_in_words(standin::status_empty_path),
              "the path to assign is empty (status 0x8000c003)");
    // The literal is above the largest signed 32-bit value, hence the cast; the number is still
    // printed as eight hex digits without a sign.
    EXPECT_EQ(standin::status_in_words(static_cast<std::int32_t>(0x8002a805u)),
              "the output's extension is not WK3: only WK3 files are written (status 0x8002a805)");
}

}  // namespace
