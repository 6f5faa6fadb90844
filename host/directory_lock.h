// A lock on a directory that keeps two runs replacing the same set of files
// in it apart: held from construction until destruction, waited for when
// another process holds it. Nothing on Windows.
#pragma once

#include <filesystem>

namespace standin {

class DirectoryLock {
public:
    // An empty path locks the working directory. A directory that cannot be
    // opened or locked is not locked (the commit that follows says why).
    explicit DirectoryLock(const std::filesystem::path& directory);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace standin
