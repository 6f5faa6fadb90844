// The Windows output file: an unpredictable name beside the file the target
// names, created only if nothing is there and marked for deletion until it is
// complete (so a process ended any way leaves nothing), then put in the
// target's place, keeping the replaced file's attributes and security.
#include <windows.h>

#include <system_error>

#include "host/commit_sequence.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

constexpr int name_attempts = 100;
constexpr DWORD longest_path = 32768;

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

bool names_a_file(const fs::path& p) {
    return ::GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file a target names: itself, or where its symbolic links and junctions
// end when it is one (a link to nothing yet is replaced, not followed).
fs::path written_path(const fs::path& target) {
    if (!names_a_file(target)) return target;
    FileHandle h(::CreateFileW(target.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return target;
    std::wstring final_path(longest_path, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(h.get(), final_path.data(), longest_path,
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= longest_path) return target;
    final_path.resize(n);
    return fs::path(final_path);
}

bool delete_on_close(HANDLE h, bool on) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = on ? TRUE : FALSE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

bool write_all(HANDLE h, const char* bytes, std::size_t count, std::string& error) {
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(h, bytes, chunk, &written, nullptr) || written == 0) {
            error = reason(::GetLastError());
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

// The complete temporary in place of the file at `path`: an existing file
// is replaced keeping its attributes and security descriptor.
bool put_in_place(const fs::path& temporary, const fs::path& path, bool sync) {
    const DWORD old = ::GetFileAttributesW(path.c_str());
    // Also set by hand: not every implementation of the replacement copies them.
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (old != INVALID_FILE_ATTRIBUTES && (old & kept) != 0)
        (void)::SetFileAttributesW(temporary.c_str(), old & kept);
    if (old != INVALID_FILE_ATTRIBUTES)
        return ::ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    const DWORD how = MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
    return ::MoveFileExW(temporary.c_str(), path.c_str(), how) != 0;
}

}  // namespace

struct OutputFile::System {
    FileHandle file;
    fs::path temporary;
    fs::path target;   // as the caller named it, for messages
    fs::path written;  // the file the target names
    bool committed = false;

    // On the disk (sync), no longer marked for deletion, closed: all but the move.
    bool prepare(bool sync, std::string& error) {
        if ((sync && !::FlushFileBuffers(file.get())) || !delete_on_close(file.get(), false) ||
            !file.close()) {
            error = reason(::GetLastError());
            return false;
        }
        return true;
    }
};

OutputFile::OutputFile(std::unique_ptr<System> system) : system_(std::move(system)) {}

OutputFile::~OutputFile() {
    system_->file.close();
    if (!system_->committed) ::DeleteFileW(system_->temporary.c_str());
}

// Nothing to sweep: a temporary here is deleted when its handle closes.
std::unique_ptr<OutputFile> OutputFile::create(const fs::path& target, TemporaryKind,
                                               std::string& error, bool) {
    std::error_code ec;
    auto s = std::make_unique<System>();
    s->target = target;
    s->written = written_path(target);
    if (fs::is_directory(s->written, ec)) {
        error = "is a directory";
        return nullptr;
    }
    DWORD failure = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < name_attempts && failure == ERROR_FILE_EXISTS; ++attempt) {
        s->temporary = s->written.parent_path() / temporary_name();
        s->file.reset(::CreateFileW(s->temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        failure = s->file.valid() ? 0 : ::GetLastError();
    }
    if (failure != 0) {
        error = reason(failure);
        return nullptr;
    }
    // Where the file system cannot, the destructor is the only clean-up.
    (void)delete_on_close(s->file.get(), true);
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(s)));
}

bool OutputFile::write(const char* bytes, std::size_t count, std::string& error) {
    return write_all(system_->file.get(), bytes, count, error);
}

bool OutputFile::commit(bool sync, std::string& error) {
    System& s = *system_;
    TerminationSignalsHeld held;
    if (!s.prepare(sync, error)) return false;
    if (!put_in_place(s.temporary, s.written, sync)) {
        error = reason(::GetLastError());
        return false;
    }
    s.committed = true;
    return true;
}

bool OutputFile::park(std::string&) { return true; }  // handles are plenty

bool OutputFile::send_to_standard_output(bool sync, std::string& error) {
    System& s = *system_;
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(s.file.get(), start, nullptr, FILE_BEGIN)) {
        error = reason(::GetLastError());
        return false;
    }
    static char block[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(s.file.get(), block, sizeof block, &n, nullptr)) {
            error = reason(::GetLastError());
            return false;
        }
        if (n == 0) break;
        if (!write_all(out, block, n, error)) return false;
    }
    if (sync && ::GetFileType(out) == FILE_TYPE_DISK && !::FlushFileBuffers(out)) {
        error = reason(::GetLastError());
        return false;
    }
    return true;
}

std::string OutputFile::obstacle(const fs::path& target) {
    std::error_code ec;
    return fs::is_directory(written_path(target), ec) ? "is a directory" : std::string();
}

namespace {

// What commit_in_place (host/commit_sequence.h) does its work by; a place is
// a file's path.
struct Names {
    using File = OutputFile::System;
    using Place = fs::path;

    static Attempt attempt(BOOL done, std::string& error) {
        if (done) return Attempt::done;
        const DWORD e = ::GetLastError();
        error = reason(e);
        return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? Attempt::name_taken
                                                                   : Attempt::failed;
    }
    static bool succeeded(BOOL done, std::string& error) {
        if (done) return true;
        error = reason(::GetLastError());
        return false;
    }

    bool prepare(File& f, bool sync, std::string& error) { return f.prepare(sync, error); }
    Place target(const File& f) { return f.written; }
    std::string shown(const File& f) { return f.target.string(); }
    bool place_of(const fs::path& removed, Place& place, std::string&) {
        place = removed;
        return true;
    }
    Place beside(const Place& place) { return place.parent_path() / temporary_name(); }
    Presence presence(const Place& place, std::string&) {
        const DWORD attributes = ::GetFileAttributesW(place.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Presence::absent;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Presence::directory : Presence::file;
    }
    Attempt link(const Place& from, const Place& to, std::string& error) {
        return attempt(::CreateHardLinkW(to.c_str(), from.c_str(), nullptr), error);
    }
    Attempt move_new(const Place& from, const Place& to, std::string& error) {
        return attempt(::MoveFileExW(from.c_str(), to.c_str(), 0), error);
    }
    void move_over(const Place& from, const Place& to) {
        ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    bool remove(const Place& place, std::string& error) {
        return succeeded(::DeleteFileW(place.c_str()), error);
    }
    bool put(File& f, const Place& target, bool sync, std::string& error) {
        return succeeded(put_in_place(f.temporary, target, sync), error);
    }
    void committed(File& f) { f.committed = true; }
    // No directory to sync: the moves are as durable as a single commit's.
    bool sync_directory(const Place&, std::string&) { return true; }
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
