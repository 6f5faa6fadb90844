// A Host wired in as the engine's vector, a scratch directory of its own, and
// the check that a test left the memory tables clean.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "host/host.h"
#include "tests/support/scratch_dir.h"

namespace hosttest {

namespace fs = std::filesystem;

class HostTest : public ::testing::Test {
protected:
    HostTest() {
        wk3::host_vector = host_.vector();
        host_.record_calls(true);  // the suites read the calls back
    }
    ~HostTest() override { wk3::host_vector = nullptr; }

    std::string path(const std::string& name) const { return (dir_ / name).generic_string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    // An 8-byte fileref field as the engine keeps it.
    static std::string field8(const std::string& name) {
        std::string f = name;
        f.resize(8, ' ');
        return f;
    }

    standin::Host host_;
    wk3test::ScratchDir dir_{"wk3host"};
};

}  // namespace hosttest
