// Tests that need a program the project does not build (a reader, a tracer,
// root's rights): skipped with the reason when it is missing, or failed when
// WK3_REQUIRE_ALL=1 says this run must test everything (the test command sets
// it under CI), so that a machine without a reader cannot pass by skipping.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace wk3test {

inline bool everything_required() {
    const char* value = std::getenv("WK3_REQUIRE_ALL");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace wk3test

// Ends the test unless `present`; `what` names what is missing. The words
// "missing prerequisite:" are what the test command lists at the end of a run.
#define WK3_REQUIRE(present, what)                                \
    do {                                                          \
        if (!(present)) {                                         \
            if (wk3test::everything_required())                   \
                FAIL() << "missing prerequisite: " << what;       \
            else                                                  \
                GTEST_SKIP() << "missing prerequisite: " << what; \
        }                                                         \
    } while (0)

// Ends the test unless this machine can do what it needs (a mount namespace,
// say): a property of where it runs, not a program to install, so it is
// skipped even when everything is required, and listed as skipped.
#define WK3_REQUIRE_MACHINE(possible, what)                               \
    do {                                                                  \
        if (!(possible)) GTEST_SKIP() << "not on this machine: " << what; \
    } while (0)
