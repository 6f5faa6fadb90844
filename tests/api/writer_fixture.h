// A scratch directory and a few steps the API tests share: a writer opened on
// the built engine, a table put through it, its file read back as cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "include/kvlwk3/write.h"
#include "tests/support/scratch_dir.h"

namespace api_test {

class WriterTest : public ::testing::Test {
protected:
    kvlwk3_options options() const {
        kvlwk3_options o;
        kvlwk3_options_init(&o);
        o.engine = ENGINE_LIBRARY;
        o.sync = 0;
        return o;
    }
    kvlwk3_writer* open(const std::string& name, const kvlwk3_options& o) {
        kvlwk3_writer* w = nullptr;
        const int status = kvlwk3_open(path(name).c_str(), &o, &w);
        EXPECT_EQ(status, KVLWK3_OK) << kvlwk3_last_message();
        return w;
    }
    kvlwk3_writer* open(const std::string& name) { return open(name, options()); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The cells as wk3dump --cells shows them.
    static std::string cells(const std::string& file) {
        char* csv = nullptr;
        std::size_t bytes = 0;
        const int status = kvlwk3_read_cells(file.c_str(), nullptr, &csv, &bytes);
        EXPECT_EQ(status, KVLWK3_OK) << kvlwk3_last_message();
        std::string text = csv != nullptr ? std::string(csv, bytes) : std::string();
        kvlwk3_free(csv);
        return text;
    }

    wk3test::ScratchDir dir_{"kvlwk3api"};
};

}  // namespace api_test
