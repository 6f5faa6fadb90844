// A host stand-in installed as the engine's service vector for one test, and
// the check at the test's end that no service was misused.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "host/host.h"

namespace wk3test {

// Base may be ::testing::TestWithParam<T> for parameterized suites.
template <typename Base = ::testing::Test>
class ServiceVectorTest : public Base {
protected:
    ServiceVectorTest() {
        wk3::host_vector = host_.vector();
        host_.record_calls(true);  // the suites read what the engine asked
    }
    ~ServiceVectorTest() override {
        EXPECT_EQ(host_.memory_errors(), std::vector<std::string>{});
        wk3::host_vector = nullptr;
    }

    standin::Host host_;
};

}  // namespace wk3test
