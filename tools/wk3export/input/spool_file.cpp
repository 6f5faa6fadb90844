#include "tools/wk3export/input/spool_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <system_error>

#include "host/output_file.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include "host/signal_cleanup.h"
#endif

namespace wk3export {

#if defined(_WIN32)
// The C library's tmpfile() makes its file in the root of the drive, which a
// user may not write to: the user's temporary directory instead, deleted by
// the system when the last handle closes, however the run ends.
std::FILE* open_spool_file(SpoolFailure& failure) {
    wchar_t dir[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, dir);
    if (length == 0 || length > MAX_PATH) {
        failure = {"the temporary directory", "", "it cannot be found"};
        return nullptr;
    }
    failure.directory = std::filesystem::path(dir).string();
    const std::wstring name = std::wstring(dir) + L".wk3export-spool-" +
                              std::filesystem::path(standin::temporary_name()).wstring();
    HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure.reason = std::system_category().message(static_cast<int>(::GetLastError()));
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        failure.reason = std::strerror(errno);
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* spool = ::_fdopen(fd, "w+b");
    if (!spool) {
        failure.reason = std::strerror(errno);
        ::_close(fd);
    }
    return spool;
}
#else
// An unnamed file where it can be one, so that nothing is left however the
// run ends; otherwise a named one, unlinked at once.
std::FILE* open_spool_file(SpoolFailure& failure) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
    int fd = -1;
#if defined(O_TMPFILE)
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
        std::string name = dir + "/.wk3export-spool-XXXXXX";
        standin::TerminationSignalsHeld held;  // nothing may end the run between the two
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    std::FILE* spool = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
    if (!spool) {
        failure = {dir, " (TMPDIR names the directory)", std::strerror(errno)};
        if (fd >= 0) ::close(fd);
    }
    return spool;
}
#endif

}  // namespace wk3export
