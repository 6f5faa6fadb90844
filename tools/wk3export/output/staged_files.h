// Files the engine writes under temporary names, put in their places together
// once every one of them is complete, or else all removed: the parts of a
// split table are all there or none is, and a file bound for standard output
// is sent only when it is whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/signal_cleanup.h"

namespace wk3export {

class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();  // removes every staged file not put in place

    // The name to hand the engine for a file bound for `final_path`: a hidden
    // name with the WK3 extension in the same directory, so that putting it
    // in place is a rename.
    std::string stage(const std::filesystem::path& final_path);
    // A name in a private directory under the system's temporary directory,
    // for a file to be sent elsewhere.
    std::string stage_temporary();

    // A terminating signal removes every staged file and the private directory.

    // Renames every staged file to its final place, in the order staged.
    // Throws std::runtime_error naming the file when one cannot be moved.
    void commit();

private:
    struct Entry {
        std::filesystem::path staged;
        std::filesystem::path final_path;  // empty for a temporary
        standin::RemovedOnSignal on_signal;
    };
    std::string add(const std::filesystem::path& directory,
                    const std::filesystem::path& final_path);
    std::vector<Entry> entries_;
    std::filesystem::path private_directory_;  // of the temporaries, made at the first
    std::optional<standin::RemovedOnSignal> private_directory_on_signal_;
};

}  // namespace wk3export
