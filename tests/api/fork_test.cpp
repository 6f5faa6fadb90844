// A process forked while another of its threads is inside a finish: the child
// writes its own file through the C API, never waiting for the thread it does
// not have.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "api/writer.h"
#include "include/kvlwk3/write.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

kvlwk3api::WriterOptions options() {
    kvlwk3api::WriterOptions o;
    o.engine = ENGINE_LIBRARY;
    o.sync = false;
    return o;
}

// In the child: one small file, its status the exit code.
[[noreturn]] void write_in_child(const std::string& output) {
    kvlwk3_options o;
    kvlwk3_options_init(&o);
    o.engine = ENGINE_LIBRARY;
    o.sync = 0;
    kvlwk3_writer* w = nullptr;
    int status = kvlwk3_open(output.c_str(), &o, &w);
    if (status == KVLWK3_OK) status = kvlwk3_add_column(w, "v", KVLWK3_NUMBER, 0, nullptr);
    if (status == KVLWK3_OK) status = kvlwk3_put_number(w, 7);
    if (status == KVLWK3_OK) status = kvlwk3_finish(w);
    ::_exit(status);
}

TEST(WriterFork, AChildForkedDuringAFinishWritesItsOwnFile) {
    wk3test::ScratchDir dir("kvlwk3api-fork");
    std::atomic<bool> inside{false};
    std::thread finishing([&] {
        kvlwk3api::Writer w((dir / "parent").string(), options());
        w.add_column("n", false, 0, nullptr);
        for (int row = 0; row < 100; ++row) w.put_number(kvlwk3api::ValueKind::number, row);
        // Held inside the finish long enough for the fork to come there.
        w.finish([&](standin::Host&) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    });
    while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t child = ::fork();
    if (child == 0) write_in_child((dir / "child").string());
    finishing.join();
    ASSERT_GT(child, 0);
    int status = 0;
    pid_t ended = 0;
    // Bounded, so that a child that waits for ever fails the test, not hangs it.
    for (int wait = 0; wait < 3000 && ended == 0; ++wait) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) ::kill(child, SIGKILL), ::waitpid(child, &status, 0);
    ASSERT_EQ(ended, child) << "the child's finish waited for ever";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KVLWK3_OK) << status;
    EXPECT_TRUE(fs::exists(dir / "child.WK3"));
    EXPECT_TRUE(fs::exists(dir / "parent.WK3"));
}

}  // namespace
