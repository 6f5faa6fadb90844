// The POSIX output file: created beside the file the target names, by a
// directory handle, so the temporary's short name fits wherever the target's does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file_descriptor.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"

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

// The path by which an open file without a name can be given one.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

struct OutputFile::System {
    FileDescriptor directory;  // of the file written
    FileDescriptor file;
    std::string name;       // the file written, in directory
    std::string temporary;  // the temporary's name; empty while it has none
    int slot = -1;          // where the signal handler finds the temporary's name
    bool committed = false;

    void forget_name() {
        unregister_temporary(slot);
        slot = -1;
        temporary.clear();
    }

    // Links the unnamed file in under a fresh temporary name.
    bool give_name(std::string& error) {
        const std::string from = descriptor_path(file.get());
        TerminationSignalsHeld held;
        for (int attempt = 0; attempt < name_attempts; ++attempt) {
            std::string candidate = temporary_name();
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
                                               std::string& error) {
    fs::path path = target;
    if (!written_path(path, error)) return nullptr;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "is a directory";
        return nullptr;
    }
    auto s = std::make_unique<System>();
    s->name = path.filename().string();
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    s->directory = FileDescriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!s->directory.valid() || s->name.empty()) {
        error = reason(s->directory.valid() ? ENOENT : errno);
        return nullptr;
    }
    const int flags = O_WRONLY | O_CLOEXEC;
    if (kind == TemporaryKind::unnamed_where_possible &&
        ::access(descriptor_path(s->directory.get()).c_str(), F_OK) == 0) {
        s->file = FileDescriptor(::openat(s->directory.get(), ".", flags | O_TMPFILE, 0600));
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
            if (s->file.valid()) {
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
    while (count > 0) {
        const ssize_t n = ::write(system_->file.get(), bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = reason(n < 0 ? errno : EIO);
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::has_name() const { return !system_->temporary.empty(); }

bool OutputFile::commit(bool sync, std::string& error) {
    System& s = *system_;
    const int fd = s.file.get();
    // The old target's mode, owner and group where the system permits; a new
    // file gets what creating it would have given.
    struct stat old {};
    const bool replacing =
        ::fstatat(s.directory.get(), s.name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~creation_mask());
    if (::fchmod(fd, mode) != 0 || (sync && ::fsync(fd) != 0)) {
        error = reason(errno);
        return false;
    }
    if (s.temporary.empty() && !s.give_name(error)) return false;
    if (!s.file.close() || ::renameat(s.directory.get(), s.temporary.c_str(), s.directory.get(),
                                      s.name.c_str()) != 0) {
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

}  // namespace standin
