#include "tools/wk3export/output/staged_files.h"

#include <stdexcept>
#include <system_error>

#include "host/output_file.h"

namespace wk3export {

namespace fs = std::filesystem;

StagedFiles::~StagedFiles() {
    std::error_code ec;
    for (const Entry& e : entries_) fs::remove(e.staged, ec);
    if (!private_directory_.empty()) fs::remove_all(private_directory_, ec);
}

// Names nobody can foresee: the output follows a symlinked target, so a link
// planted at a staged name would take the worksheet elsewhere.
std::string StagedFiles::add(const fs::path& directory, const fs::path& final_path) {
    std::string name = standin::temporary_name() + ".WK3";
    fs::path staged = directory.empty() ? fs::path(name) : directory / name;
    entries_.push_back({staged, final_path, standin::RemovedOnSignal(directory, name)});
    return staged.string();
}

std::string StagedFiles::stage(const fs::path& final_path) {
    return add(final_path.parent_path(), final_path);
}

// In a directory of its own, its owner's alone: the system's temporary
// directory is everyone's.
std::string StagedFiles::stage_temporary() {
    if (private_directory_.empty()) {
        for (int attempt = 0; attempt < 100 && private_directory_.empty(); ++attempt) {
            const std::string name = standin::temporary_name();
            const fs::path candidate = fs::temp_directory_path() / name;
            // Registered first: a signal between the two still finds it.
            private_directory_on_signal_.emplace(fs::temp_directory_path(), name, true);
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) {
                fs::permissions(candidate, fs::perms::owner_all, ec);
                private_directory_ = candidate;
            } else {
                private_directory_on_signal_.reset();  // not ours
            }
        }
        if (private_directory_.empty())
            throw std::runtime_error("cannot make a private directory in " +
                                     fs::temp_directory_path().string());
    }
    return add(private_directory_, {});
}

void StagedFiles::commit() {
    for (Entry& e : entries_) {
        if (e.final_path.empty()) continue;
        std::error_code ec;
        fs::rename(e.staged, e.final_path, ec);
        if (ec)
            throw std::runtime_error("cannot put " + e.final_path.string() +
                                     " in place: " + ec.message());
        e.staged.clear();
    }
}

}  // namespace wk3export
