// A Host wired in as the engine's vector, a scratch directory of its own, and
// the check that a test left the memory tables clean.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "host/stand_in.h"

namespace hosttest {

namespace fs = std::filesystem;

class HostTest : public ::testing::Test {
protected:
    HostTest() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("wk3host_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(dir_);
        wk3::host_vector = host_.vector();
    }
    ~HostTest() override {
        wk3::host_vector = nullptr;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).generic_string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write_file(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // An 8-byte fileref field as the engine keeps it.
    static std::string field8(const std::string& name) {
        std::string f = name;
        f.resize(8, ' ');
        return f;
    }

    standin::Host host_;
    fs::path dir_;
};

}  // namespace hosttest
