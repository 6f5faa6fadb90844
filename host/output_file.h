// The file an output is written to before it takes the target's place: made
// so that nothing can be there already and no link is followed, readable by
// its owner only until it is complete, and put in the target's place, with
// the old target's mode, owner and group, only by commit() or, with others,
// by commit_together().
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace standin {

// How the temporary file is made. Where the system can, it has no name until
// commit() (nothing is left behind even by a process killed outright); named
// asks for a hidden file with an unpredictable name from the start.
enum class TemporaryKind { unnamed_where_possible, named };

class OutputFile {
public:
    // The temporary for target, in the directory of the file the target names
    // (a symlinked target is written through). Null, with the reason in error,
    // when it cannot be made. sweep: the temporaries killed runs left in that
    // directory are removed first (host/stale_temporaries.h).
    static std::unique_ptr<OutputFile> create(const std::filesystem::path& target,
                                              TemporaryKind kind, std::string& error,
                                              bool sweep = true);
    // Not committed: the temporary is removed and the target left as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // All of the bytes or false with the system's reason.
    bool write(const char* bytes, std::size_t count, std::string& error);
    // Replaces the target. sync: the data reaches the disk before the rename
    // and the directory entry after it.
    bool commit(bool sync, std::string& error);

    // Several files replace their targets together, or none does: each keeps
    // its old target's attributes as commit() gives them, and the names in
    // `removed` go in the same step. The old files are set aside first, so a
    // failure part-way puts every one back; the termination signals are held
    // throughout. On failure error names the target that failed; in_place
    // tells a failure to sync the directories after the renames from one
    // that changed nothing.
    static bool commit_together(const std::vector<OutputFile*>& files,
                                const std::vector<std::filesystem::path>& removed, bool sync,
                                std::string& error, bool& in_place);
    // Gives the temporary a name no sweep takes and lets its handles go, for
    // when too many files would stay open; commit_together reopens it.
    bool park(std::string& error);
    // The bytes written, from the first, all to standard output, then to the
    // disk (sync) when standard output is a file. Never commits.
    bool send_to_standard_output(bool sync, std::string& error);
    // What stands in the way of replacing target, before anything is written:
    // a directory at its name or a directory that cannot take a new entry.
    // Empty when nothing does.
    static std::string obstacle(const std::filesystem::path& target);

    struct System;

private:
    explicit OutputFile(std::unique_ptr<System> system);
    std::unique_ptr<System> system_;
};

// For tests: called after each name commit_together changes, with the
// termination signals held.
inline void (*commit_step_hook)() = nullptr;
// For tests: the step of commit_together that fails as a failing system call
// would (1-based, counting each file made ready, each removed name's
// directory, each old file set aside, each name changed and each directory
// synced), or 0 for none.
inline int commit_failing_step = 0;

// The fixed length of a temporary file's name: whatever the target's name,
// the temporary fits in the same directory.
constexpr std::size_t temporary_name_length = 16;

// A name of that length, hidden, its last 12 characters unpredictable: a
// temporary's, which its owner holds locked (host/stale_temporaries.h).
std::string temporary_name();
// One of that length that no sweep of stale temporaries takes: for a file no
// lock guards (a parked temporary, an old file set aside during a commit).
std::string unlocked_name();

}  // namespace standin
