/*
 * Holds an exclusive flock through an open directory descriptor, which the destructor closes to
 * let the lock go; on Windows both do nothing.
 */
#include "host/directory_lock.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace standin {

#ifdef _WIN32

DirectoryLock::DirectoryLock(const std::filesystem::path&) {}
DirectoryLock::~DirectoryLock() = default;

#else

DirectoryLock::DirectoryLock(const std::filesystem::path& directory) {
    const std::filesystem::path at = directory.empty() ? "." : directory;
    fd_ = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A signal can interrupt the wait, so EINTR tries again; any other error ends the loop with
    // the directory open but unlocked.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
}

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
}

#endif

}  // namespace standin
