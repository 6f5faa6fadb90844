// The Windows output file: an unpredictable name beside the target, created only if
// nothing is there, moved over the target when complete.
#include <windows.h>

#include <system_error>

#include "host/output_file.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

constexpr int name_attempts = 100;

std::string reason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// A file handle, closed when its owner goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }
    bool close() {
        if (!valid()) return true;
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

}  // namespace

struct OutputFile::System {
    FileHandle file;
    fs::path temporary;
    fs::path target;
    bool committed = false;
};

OutputFile::OutputFile(std::unique_ptr<System> system) : system_(std::move(system)) {}

OutputFile::~OutputFile() {
    system_->file.close();
    if (!system_->committed) ::DeleteFileW(system_->temporary.c_str());
}

std::unique_ptr<OutputFile> OutputFile::create(const fs::path& target, TemporaryKind,
                                               std::string& error) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        error = "is a directory";
        return nullptr;
    }
    auto s = std::make_unique<System>();
    s->target = target;
    DWORD failure = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < name_attempts && failure == ERROR_FILE_EXISTS; ++attempt) {
        s->temporary = target.parent_path() / temporary_name();
        s->file.reset(::CreateFileW(s->temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        failure = s->file.valid() ? 0 : ::GetLastError();
    }
    if (failure != 0) {
        error = reason(failure);
        return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(s)));
}

bool OutputFile::write(const char* bytes, std::size_t count, std::string& error) {
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(system_->file.get(), bytes, chunk, &written, nullptr) || written == 0) {
            error = reason(::GetLastError());
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool OutputFile::has_name() const { return true; }

bool OutputFile::commit(bool sync, std::string& error) {
    System& s = *system_;
    if ((sync && !::FlushFileBuffers(s.file.get())) || !s.file.close()) {
        error = reason(::GetLastError());
        return false;
    }
    const DWORD how = MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
    if (!::MoveFileExW(s.temporary.c_str(), s.target.c_str(), how)) {
        error = reason(::GetLastError());
        return false;
    }
    s.committed = true;
    return true;
}

}  // namespace standin
