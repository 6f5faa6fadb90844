// The POSIX output file: created beside the file the target names, by a
// directory handle, so the temporary's short name fits wherever the target's does;
// the names it is put in place by, several together (host/commit_sequence.h).
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/commit_sequence.h"
#include "host/file_descriptor.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"
#include "host/stale_temporaries.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

static_assert(temporary_name_length <= registered_name_length);

constexpr int symlink_hops = 40;  // as the system's own bound on a path's links
constexpr int name_attempts = 100;

std::string reason(int error) { return std::strerror(error); }

// The file a target names: itself, or where its chain of symlinks ends.
bool written_path(fs::path& path, std::string& error) {
    for (int hop = 0; hop < symlink_hops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) return true;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = reason(ELOOP);
    return false;
}

mode_t creation_mask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Every byte, or false with the reason; a descriptor that would block is
// waited for (standard output may be non-blocking).
bool write_all(int fd, const char* bytes, std::size_t count, std::string& error) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (n <= 0) {
            error = reason(n < 0 ? errno : EIO);
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The path by which an open file without a name can be given one.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

struct OutputFile::System {
    FileDescriptor directory;  // of the file written
    FileDescriptor file;
    FileDescriptor claim;   // the owner's lock on the temporary, once file is closed
    fs::path target;        // as the caller named it, for messages
    std::string name;       // the file written, in directory
    std::string temporary;  // the temporary's name; empty while it has none
    int slot = -1;          // where the signal handler finds the temporary's name
    bool parked = false;    // named by unlocked_name(), its handles let go
    bool committed = false;

    void forget_name() {
        unregister_temporary(slot);
        slot = -1;
        temporary.clear();
        claim.close();
    }

    // The old target's mode, owner and group where the system permits (a new
    // file gets what creating it would have given), on the disk (sync), with
    // a name, closed: all but the rename.
    bool prepare(bool sync, std::string& error) {
        if (!file.valid()) {
            file = FileDescriptor(
                ::openat(directory.get(), temporary.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
            if (!file.valid()) {
                error = reason(errno);
                return false;
            }
        }
        const int fd = file.get();
        struct stat old {};
        const bool replacing =
            ::fstatat(directory.get(), name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
        if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~creation_mask());
        if (::fchmod(fd, mode) != 0 || (sync && ::fsync(fd) != 0)) {
            error = reason(errno);
            return false;
        }
        if (temporary.empty() && !give_name(temporary_name, error)) return false;
        // The lock outlives this handle until the rename (a parked file has none).
        if (!claim.valid() && !parked) claim = FileDescriptor(::dup(fd));
        if (!file.close()) {
            error = reason(errno);
            return false;
        }
        return true;
    }

    // Links the unnamed file in under a fresh name of the kind `fresh` makes.
    bool give_name(std::string (*fresh)(), std::string& error) {
        const std::string from = descriptor_path(file.get());
        TerminationSignalsHeld held;
        for (int attempt = 0; attempt < name_attempts; ++attempt) {
            std::string candidate = fresh();
            if (::linkat(AT_FDCWD, from.c_str(), directory.get(), candidate.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                temporary = std::move(candidate);
                slot = register_temporary(directory.get(), temporary.c_str());
                return true;
            }
            if (errno != EEXIST) break;
        }
        error = reason(errno);
        return false;
    }
};

OutputFile::OutputFile(std::unique_ptr<System> system) : system_(std::move(system)) {}

OutputFile::~OutputFile() {
    if (!system_->committed && !system_->temporary.empty())
        ::unlinkat(system_->directory.get(), system_->temporary.c_str(), 0);
    system_->forget_name();
}

std::unique_ptr<OutputFile> OutputFile::create(const fs::path& target, TemporaryKind kind,
                                               std::string& error, bool sweep) {
    fs::path path = target;
    if (!written_path(path, error)) return nullptr;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "is a directory";
        return nullptr;
    }
    auto s = std::make_unique<System>();
    s->target = target;
    s->name = path.filename().string();
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    s->directory = FileDescriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!s->directory.valid() || s->name.empty()) {
        error = reason(s->directory.valid() ? ENOENT : errno);
        return nullptr;
    }
    if (sweep) remove_stale_temporaries(s->directory.get());
    const int flags = O_RDWR | O_CLOEXEC;  // read back for standard output
    if (kind == TemporaryKind::unnamed_where_possible &&
        ::access(descriptor_path(s->directory.get()).c_str(), F_OK) == 0) {
        s->file = FileDescriptor(::openat(s->directory.get(), ".", flags | O_TMPFILE, 0600));
        // Locked before it has a name, so no sweep ever finds it unclaimed.
        if (s->file.valid()) claim_temporary(s->file.get());
        // Not every file system can; a named temporary does there.
        if (!s->file.valid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = reason(errno);
            return nullptr;
        }
    }
    if (!s->file.valid()) {
        TerminationSignalsHeld held;
        for (int attempt = 0; attempt < name_attempts && !s->file.valid(); ++attempt) {
            std::string candidate = temporary_name();
            s->file = FileDescriptor(::openat(s->directory.get(), candidate.c_str(),
                                              flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
            // A sweep may take it between the open and the lock: then it
            // is gone, and another name is tried. (Where there are no locks
            // neither side takes one, and no sweep removes it.)
            if (s->file.valid()) {
                claim_temporary(s->file.get());
                if (!same_file(s->directory.get(), candidate.c_str(), s->file.get())) {
                    s->file = FileDescriptor();
                    continue;
                }
                s->temporary = std::move(candidate);
                s->slot = register_temporary(s->directory.get(), s->temporary.c_str());
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!s->file.valid()) {
            error = reason(errno);
            return nullptr;
        }
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(s)));
}

bool OutputFile::write(const char* bytes, std::size_t count, std::string& error) {
    return write_all(system_->file.get(), bytes, count, error);
}

bool OutputFile::commit(bool sync, std::string& error) {
    System& s = *system_;
    if (!s.prepare(sync, error)) return false;
    if (::renameat(s.directory.get(), s.temporary.c_str(), s.directory.get(), s.name.c_str()) !=
        0) {
        error = reason(errno);
        return false;
    }
    s.committed = true;
    s.forget_name();
    if (sync && ::fsync(s.directory.get()) != 0) {
        error = reason(errno);
        return false;
    }
    return true;
}

bool OutputFile::park(std::string& error) {
    System& s = *system_;
    if (s.temporary.empty()) {
        if (!s.give_name(unlocked_name, error)) return false;
    } else {
        // Without its lock a temporary's name would be taken for one a killed
        // run left. (Where it cannot be renamed so, it keeps its name.)
        TerminationSignalsHeld held;
        for (int attempt = 0; attempt < name_attempts; ++attempt) {
            std::string candidate = unlocked_name();
            if (::renameat2(s.directory.get(), s.temporary.c_str(), s.directory.get(),
                            candidate.c_str(), RENAME_NOREPLACE) == 0) {
                unregister_temporary(s.slot);
                s.temporary = std::move(candidate);
                s.slot = register_temporary(s.directory.get(), s.temporary.c_str());
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    s.parked = true;
    s.claim.close();
    if (!s.file.close()) {
        error = reason(errno);
        return false;
    }
    return true;
}

bool OutputFile::send_to_standard_output(bool sync, std::string& error) {
    System& s = *system_;
    if (!s.file.valid())
        s.file = FileDescriptor(
            ::openat(s.directory.get(), s.temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    char block[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(s.file.get(), block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason(errno);
            return false;
        }
        if (n == 0) break;
        if (!write_all(STDOUT_FILENO, block, static_cast<std::size_t>(n), error)) return false;
        at += n;
    }
    struct stat out {};
    if (sync && ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
        ::fsync(STDOUT_FILENO) != 0) {
        error = reason(errno);
        return false;
    }
    return true;
}

std::string OutputFile::obstacle(const fs::path& target) {
    fs::path path = target;
    std::string error;
    if (!written_path(path, error)) return error;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (::access(parent.c_str(), W_OK | X_OK) != 0) return reason(errno);
    // In a sticky directory only the owner of a file (or of the directory) may replace it.
    struct stat dir {};
    if (::stat(parent.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
        ::lstat(path.c_str(), &st) == 0 && ::geteuid() != 0 && st.st_uid != ::geteuid() &&
        dir.st_uid != ::geteuid())
        return "is another user's file in a directory that lets only its owner replace it";
    return {};
}

namespace {

// Where a name stands: in a directory held open.
struct Place {
    int directory = -1;
    std::string name;
};

// What commit_in_place (host/commit_sequence.h) does its work by.
struct Names {
    using File = OutputFile::System;
    using Place = standin::Place;
    std::vector<FileDescriptor> removed_directories;

    static Attempt attempt(int result, std::string& error) {
        if (result == 0) return Attempt::done;
        const int e = errno;
        error = reason(e);
        return e == EEXIST ? Attempt::name_taken : Attempt::failed;
    }
    static bool succeeded(int result, std::string& error) {
        if (result == 0) return true;
        error = reason(errno);
        return false;
    }

    bool prepare(File& f, bool sync, std::string& error) { return f.prepare(sync, error); }
    Place target(const File& f) { return {f.directory.get(), f.name}; }
    std::string shown(const File& f) { return f.target.string(); }
    bool place_of(const fs::path& removed, Place& place, std::string& error) {
        const fs::path parent =
            removed.parent_path().empty() ? fs::path(".") : removed.parent_path();
        removed_directories.emplace_back(
            ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!removed_directories.back().valid()) {
            error = reason(errno);
            return false;
        }
        place = {removed_directories.back().get(), removed.filename().string()};
        return true;
    }
    // Under a name no sweep of stale temporaries takes.
    Place beside(const Place& place) { return {place.directory, unlocked_name()}; }
    Presence presence(const Place& place, std::string& error) {
        struct stat st {};
        if (::fstatat(place.directory, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return Presence::absent;
            error = reason(errno);
            return Presence::unknown;
        }
        return S_ISDIR(st.st_mode) ? Presence::directory : Presence::file;
    }
    Attempt link(const Place& from, const Place& to, std::string& error) {
        return attempt(
            ::linkat(from.directory, from.name.c_str(), to.directory, to.name.c_str(), 0), error);
    }
    Attempt move_new(const Place& from, const Place& to, std::string& error) {
        return attempt(::renameat2(from.directory, from.name.c_str(), to.directory, to.name.c_str(),
                                   RENAME_NOREPLACE),
                       error);
    }
    void move_over(const Place& from, const Place& to) {
        (void)::renameat(from.directory, from.name.c_str(), to.directory, to.name.c_str());
    }
    bool remove(const Place& place, std::string& error) {
        return succeeded(::unlinkat(place.directory, place.name.c_str(), 0), error);
    }
    bool put(File& f, const Place& target, bool, std::string& error) {
        return succeeded(::renameat(f.directory.get(), f.temporary.c_str(), target.directory,
                                    target.name.c_str()),
                         error);
    }
    void committed(File& f) {
        f.committed = true;
        f.forget_name();
    }
    bool sync_directory(const Place& place, std::string& error) {
        return succeeded(::fsync(place.directory), error);
    }
};

}  // namespace

bool OutputFile::commit_together(const std::vector<OutputFile*>& files,
                                 const std::vector<fs::path>& removed, bool sync,
                                 std::string& error, bool& in_place) {
    std::vector<System*> systems;
    for (OutputFile* f : files) systems.push_back(f->system_.get());
    Names names;
    return commit_in_place(names, systems, removed, sync, error, in_place);
}

}  // namespace standin
