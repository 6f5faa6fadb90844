/*
 * Lets output be written under temporary names and renamed into place by commit once it is
 * complete. Whatever is still staged when the object goes is deleted.
 */
#include "tools/wk3export/staged_files.h"

#include <stdexcept>
#include <system_error>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace wk3export {

namespace fs = std::filesystem;

namespace {

long process_id() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

}  // namespace

StagedFiles::~StagedFiles() {
    for (const Entry& e : entries_) {
        std::error_code ec;
        // The error_code form does not throw on a failed removal, as a destructor must not.
        fs::remove(e.staged, ec);
    }
}

std::string StagedFiles::add(const fs::path& directory, const fs::path& final_path) {
    std::string name = ".wk3export-" + std::to_string(process_id()) + "-" +
                       std::to_string(entries_.size() + 1) + ".WK3";
    fs::path staged = directory.empty() ? fs::path(name) : directory / name;
    entries_.push_back({staged, final_path});
    return staged.string();
}

std::string StagedFiles::stage(const fs::path& final_path) {
    // Staging in the target's own directory keeps the rename within one file system.
    return add(final_path.parent_path(), final_path);
}

// The empty final path makes commit pass over the entry, so the destructor deletes it.
std::string StagedFiles::stage_temporary() { return add(fs::temp_directory_path(), {}); }

void StagedFiles::commit() {
    for (Entry& e : entries_) {
        if (e.final_path.empty()) continue;
        std::error_code ec;
        fs::rename(e.staged, e.final_path, ec);
        // Files renamed before the failure stay in place.
        if (ec)
            throw std::runtime_error("cannot put " + e.final_path.string() +
                                     " in place: " + ec.message());
        e.staged.clear();
    }
}

}  // namespace wk3export
