// What every fuzz target that writes files shares: a scratch directory it
// works in (as the working directory), the checks a whole data set must pass
// on the stand-in, and the refusal of names that could reach outside it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/reading/wk3_reader.h"
#include "core/run/engine_run.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "host/host.h"
#include "tests/support/files.h"

namespace wk3fuzz {

namespace fs = std::filesystem;

// A finding: the invariant that broke, then abort so the fuzzer keeps the input.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

// root/work, where root holds nothing else: anything written beside work
// escaped it.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "wk3fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) broken("mkdtemp failed");
        root_ = fs::canonical(pattern);
        fs::create_directory(work());
        fs::current_path(work());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::current_path(root_.parent_path(), ignored);
        fs::remove_all(root_, ignored);
    }
    fs::path work() const { return root_ / "work"; }

    // Empties the work directory and puts the old target (old.WK3) there.
    void reset(const std::string& target, const std::string& old_contents) const {
        for (const auto& e : fs::directory_iterator(work())) fs::remove_all(e.path());
        wk3test::write_file(work() / target, old_contents);
    }

    void check_contained() const {
        for (const auto& e : fs::directory_iterator(root_))
            if (e.path().filename() != "work")
                broken("a file outside the scratch directory: " + e.path().string());
    }

private:
    fs::path root_;
};

// Names that could leave the scratch directory: absolute, a parent step, a
// home directory, a drive.
inline bool contained_name(const std::string& text) {
    if (text.find("..") != std::string::npos || text.find('~') != std::string::npos ||
        text.find(':') != std::string::npos || text.find('\\') != std::string::npos)
        return false;
    const std::size_t first = text.find_first_not_of(" \t'\"");
    return first == std::string::npos || text[first] != '/';
}

// After a whole data set on a host: no misuse of a service, every block and
// handle given back, no filerefs beyond those the host assigned itself.
inline void check_host(const standin::Host& host, const std::vector<std::string>& filerefs_before) {
    if (!host.memory_errors().empty()) broken("host misuse: " + host.memory_errors().front());
    if (host.call_memory_use() != standin::MemoryUse{}) broken("per-call memory not given back");
    if (host.wide_memory_use() != standin::MemoryUse{}) broken("host-wide memory not given back");
    if (host.open_file_count() != 0) broken("an output file left open");
    if (host.open_dir_count() != 0) broken("a directory left open");
    if (host.assigned_filerefs() != filerefs_before) broken("filerefs not back to the host's own");
}

// The work directory holds these names and no other (no temporary left).
inline void check_entries(const fs::path& work, const std::vector<std::string>& allowed) {
    for (const auto& e : fs::directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        bool found = false;
        for (const auto& a : allowed) found = found || a == name;
        if (!found) broken("an unexpected file after the data set: " + name);
    }
}

// The target after the data set: a whole worksheet after success, else untouched.
inline void check_target(const fs::path& target, bool succeeded, const std::string& old_contents) {
    const std::string bytes = wk3test::read_file(target);
    if (!succeeded) {
        if (bytes != old_contents) broken("a failed data set changed the target");
        return;
    }
    try {
        const auto records = wk3dump::parse_records(bytes);
        if (records.empty() || records.back().type != 1) broken("the target does not end in EOF");
    } catch (const std::exception& e) {
        broken(std::string("the target is not a whole worksheet: ") + e.what());
    }
}

// One whole data set on a fresh host with the linked engine, every check after it.
inline void run_and_check(const wk3export::DataSet& data_set, const Scratch& scratch,
                          const std::string& old_contents) {
    standin::Host host;
    wk3::host_vector = host.vector();
    const standin::Methods engine{&wk3::wk3_open, &wk3::wk3_assign, &wk3::wk3_io};
    wk3export::Outcome outcome;
    try {
        outcome = wk3export::run(data_set, host, engine);
    } catch (const std::runtime_error&) {
        outcome.status = -1;  // the host refused a fileref of the data set: the tool's exit 1
    }
    wk3::host_vector = nullptr;
    // The data set's own filerefs stay assigned, as the host keeps them; no other.
    std::vector<std::string> own;
    for (const auto& f : data_set.filerefs) {
        std::string upper = f.first;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        own.push_back(upper);
    }
    for (const std::string& name : host.assigned_filerefs())
        if (std::find(own.begin(), own.end(), name) == own.end())
            broken("a fileref left assigned: " + name);
    check_host(host, host.assigned_filerefs());
    std::vector<std::string> allowed{"old.WK3"};
    if (outcome.status == 0) {
        const fs::path written = outcome.resolved_name;
        if (written.is_absolute() && *written.lexically_relative(scratch.work()).begin() == "..")
            broken("the output went outside the scratch directory: " + written.string());
        const fs::path relative =
            written.is_absolute() ? written.lexically_relative(scratch.work()) : written;
        allowed.push_back(relative.begin()->string());
        if (relative.string() != "old.WK3" && relative.begin() == --relative.end())
            check_target(scratch.work() / relative, true, old_contents);
    } else {
        check_target(scratch.work() / "old.WK3", false, old_contents);
    }
    check_entries(scratch.work(), allowed);
    scratch.check_contained();
}

}  // namespace wk3fuzz
