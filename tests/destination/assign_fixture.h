// A fresh working directory per test, a host stand-in and one data set's
// context, with readers for what wk3_assign leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "destination/control_block.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "engine/methods.h"
#include "engine/status.h"
#include "host/context.h"
#include "host/host.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/service_vector_test.h"

namespace assign_test {

namespace fs = std::filesystem;

// The fileref a user assigns to name the output.
inline const std::string user_ref = "USERREF";

// Makes a directory under the system's temporary directory, works in it, and
// goes back and removes it at the end.
class WorkingDirectory {
public:
    WorkingDirectory() : previous_(fs::current_path()) { fs::current_path(scratch_.path()); }
    ~WorkingDirectory() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    const fs::path& path() const { return scratch_.path(); }

private:
    fs::path previous_;
    wk3test::ScratchDir scratch_{"wk3assign"};
};

inline std::string padded(std::string text, std::size_t width = 256) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

class AssignFixture : public wk3test::ServiceVectorTest<> {
protected:
    ~AssignFixture() override {
        if (context_ && context_->control_block() != nullptr) wk3::wk3_ctl_release(context_->get());
        EXPECT_EQ(host_.open_dir_count(), 0);  // every directory opened was closed
    }

    // The working directory as the host resolves relative names against it.
    std::string dir() const { return cwd_.path().string(); }

    standin::Context& context(const std::string& name) {
        standin::Column column;
        column.name = "A";
        context_ =
            std::make_unique<standin::Context>(host_, name, std::vector<standin::Column>{column});
        return *context_;
    }
    std::int32_t assign() { return wk3::wk3_assign(context_->get()); }
    std::int32_t assign(const std::string& name) {
        context(name);
        return assign();
    }

    const wk3::wk3_ctl* block() const {
        return static_cast<const wk3::wk3_ctl*>(context_->control_block());
    }
    std::string block_name() const {
        return std::string(block()->name, static_cast<std::size_t>(block()->name_length));
    }
    std::string block_fileref() const {
        std::string ref(block()->fileref, 8);
        ref.erase(ref.find_last_not_of(std::string(" \0", 2)) + 1);
        return ref;
    }
    std::vector<std::string> engine_filerefs() const {
        std::vector<std::string> refs = host_.assigned_filerefs();
        std::erase_if(refs, [](const std::string& r) { return r.rfind("#LN", 0) != 0; });
        return refs;
    }
    bool fileref_left(const std::string& name) const {
        const std::vector<std::string> refs = host_.assigned_filerefs();
        return std::find(refs.begin(), refs.end(), name) != refs.end();
    }

    WorkingDirectory cwd_;
    std::unique_ptr<standin::Context> context_;
};

}  // namespace assign_test
