#include "host/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/file_descriptor.h"
#include "host/output_file.h"

namespace standin {

namespace {

constexpr std::string_view prefix = ".wk3";

bool lock(int fd, int how) {
    while (::flock(fd, how) != 0)
        if (errno != EINTR) return false;
    return true;
}

void remove_if_stale(int directory, const std::string& name) {
    FileDescriptor f(::openat(directory, name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!f.valid() || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return;
    if (!lock(f.get(), LOCK_EX | LOCK_NB)) return;  // its owner is there
    if (same_file(directory, name.c_str(), f.get())) ::unlinkat(directory, name.c_str(), 0);
}

}  // namespace

bool is_temporary_name(std::string_view name) {
    if (name.size() != temporary_name_length || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void remove_stale_temporaries(int directory_fd) {
    // A description of its own: the lock is the directory's, as DirectoryLock takes it.
    FileDescriptor locked(::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!locked.valid() || !lock(locked.get(), LOCK_EX | LOCK_NB)) return;
    std::vector<std::string> names;
    const int listed = ::dup(locked.get());
    DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (d == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    while (const dirent* e = ::readdir(d))
        if (is_temporary_name(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names) remove_if_stale(directory_fd, name);
}

bool claim_temporary(int fd) { return lock(fd, LOCK_EX); }

bool same_file(int directory_fd, const char* name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(directory_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace standin
