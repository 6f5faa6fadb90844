// A directory handle the host lent the engine, closed when its owner goes.
#pragma once

#include <dirent.h>

#include <memory>

namespace standin {

struct DirectoryCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using OpenDirectory = std::unique_ptr<DIR, DirectoryCloser>;

}  // namespace standin
