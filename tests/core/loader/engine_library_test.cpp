// The loader on the built engine library and on libraries that only look like it.
#include "core/loader/engine_library.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/loader/engine_location.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(EngineLibrary, InstallsTheBuiltEngineAndWritesADataSet) {
    wk3load::EngineLibrary library(ENGINE_LIBRARY);
    standin::Host host;
    standin::Methods methods = library.install(host);
    const wk3test::ScratchDir dir("wk3loader");
    std::string name = (dir / "loaded").string();
    standin::Context context(host, name, {standin::Column{"X"}});
    context.set_header_row(true);
    EXPECT_EQ(standin::run_data_set(methods, context, {{standin::Value::number(1.5)}}), 0);
    EXPECT_TRUE(fs::exists(dir / "loaded.WK3"));
}

TEST(EngineLibrary, MissingLibraryIsNamed) {
    try {
        wk3load::EngineLibrary library("/nonexistent/libkvlwk3db.so");
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libkvlwk3db.so"), std::string::npos)
            << e.what();
    }
}

struct Fake {
    const char* library;
    const char* words;
};

TEST(EngineLibrary, LibrariesThatAreNotTheEngineAreRefused) {
    const Fake fakes[] = {
        {FAKE_WRONG_TAG, "tag"},           {FAKE_NO_MODULE, "module list is empty"},
        {FAKE_WRONG_NAME, "not kvlwk3db"}, {FAKE_NO_INSTALL, "registration routine"},
        {FAKE_NO_MAIN, "mcn_main"},
    };
    for (const Fake& f : fakes) {
        try {
            wk3load::EngineLibrary library(f.library);
            standin::Host host;
            library.install(host);
            ADD_FAILURE() << f.library << " accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(f.words), std::string::npos) << what;
            EXPECT_NE(what.find(f.library), std::string::npos) << what;
        }
    }
}

TEST(EngineLocation, BesideTheRunningProgram) {
    fs::path dir = wk3load::executable_directory();
    EXPECT_TRUE(fs::exists(dir / fs::path(TEST_PROGRAM_NAME))) << dir;
    EXPECT_EQ(wk3load::default_engine_path(), dir.string() + "/../lib/libkvlwk3db.so");
}

}  // namespace
