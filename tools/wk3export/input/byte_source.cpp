#include "tools/wk3export/input/byte_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/wk3export/input/spool_file.h"
#include "tools/wk3export/input/unfilled_bytes.h"

namespace wk3export {
namespace {

std::string system_reason() { return std::strerror(errno); }

// Standard input past what memory keeps goes to a spool file.
std::FILE* open_spool() {
    SpoolFailure failure;
    std::FILE* spool = open_spool_file(failure);
    if (!spool)
        throw ReadError("cannot make a temporary file in " + failure.directory +
                        " for standard input" + failure.hint + ": " + failure.reason);
    return spool;
}

// Standard input, kept as the first pass reads it: in memory up to the bound,
// then in the spool, which takes what memory held.
class StdinSource : public ByteSource {
public:
    ~StdinSource() override {
        if (spool_) std::fclose(spool_);
    }

    std::size_t read(char* into, std::size_t n) override {
        if (replaying_) {
            // A count of 0 means the kept bytes are used up, so n must be above 0: asking for no
            // bytes would end the replay early.
            if (const std::size_t count = replay(into, n)) return count;
            // All that was kept is read again: a look at the first bytes kept
            // only those, and the pass after it goes on where standard input stands.
            replaying_ = false;
            // C requires a seek between reading a stream and writing to it, and the next kept
            // bytes must land after the last ones.
            if (spool_ && std::fseek(spool_, 0, SEEK_END) != 0)
                throw ReadError("cannot spool standard input to a temporary file: " +
                                system_reason());
        }
        const std::size_t got = std::fread(into, 1, n, stdin);
        if (got < n && std::ferror(stdin))
            throw ReadError("cannot read standard input: " + system_reason());
        keep(into, got);
        return got;
    }

    void rewind() override {
        replaying_ = true;
        at_ = 0;
        // Buffered writes can still fail here, as on a full disk; ignoring that would make the
        // replay end early.
        if (spool_ && (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0))
            throw ReadError("cannot read the spooled standard input again: " + system_reason());
    }

private:
    void keep(const char* bytes, std::size_t n) {
        // The bound itself still fits: with reads of 262144 bytes, 16 make exactly 4194304 and
        // stay in memory, and the 17th opens the spool.
        if (!spool_ && held_.size() + n <= stdin_memory_bound) {
            held_.append(bytes, n);
            return;
        }
        if (!spool_) {
            spool_ = open_spool();
            // What memory held goes first, so the spool starts with the first byte of the input.
            // The swap then gives the memory back, which clear() need not do.
            write(held_.data(), held_.size());
            std::string().swap(held_);
        }
        write(bytes, n);
    }
    void write(const char* bytes, std::size_t n) {
        if (std::fwrite(bytes, 1, n, spool_) != n)
            throw ReadError("cannot spool standard input to a temporary file: " + system_reason());
    }
    std::size_t replay(char* into, std::size_t n) {
        if (!spool_) {
            const std::size_t count = std::min(n, held_.size() - at_);
            std::memcpy(into, held_.data() + at_, count);
            at_ += count;
            return count;
        }
        const std::size_t count = std::fread(into, 1, n, spool_);
        if (count < n && std::ferror(spool_))
            throw ReadError("cannot read the spooled standard input: " + system_reason());
        return count;
    }

    std::string held_;
    std::FILE* spool_ = nullptr;
    bool replaying_ = false;
    std::size_t at_ = 0;  // in held_, when replaying
};

}  // namespace

std::size_t read_up_to(ByteSource& source, char* into, std::size_t n) {
    std::size_t in = 0;
    while (in < n)
        if (const std::size_t got = source.read(into + in, n - in))
            in += got;
        else
            break;
    return in;
}

std::size_t read_block(const ByteSource& source, std::size_t block) {
    constexpr std::size_t page = 4096;
    const std::optional<std::uint64_t> size = source.size();
    // A page beyond the bytes: the read that finds the end fits too.
    if (!size || *size >= block) return block;
    return std::min<std::size_t>(block, (static_cast<std::size_t>(*size) / page + 1) * page);
}

std::size_t MemorySource::read(char* into, std::size_t n) {
    std::size_t count = std::min(n, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return count;
}

std::size_t ResumedSource::read(char* into, std::size_t n) {
    // One call does not join taken_ and rest_, so a count below n can come before the end.
    if (at_ == taken_.size()) return rest_.read(into, n);
    const std::size_t count = std::min(n, taken_.size() - at_);
    std::memcpy(into, taken_.data() + at_, count);
    at_ += count;
    return count;
}

void ResumedSource::rewind() { throw std::logic_error("a resumed source is read once"); }

FileSource::FileSource(std::FILE* stream, std::string name)
    : stream_(stream), name_(std::move(name)), opened_(identity()) {}

FileSource::~FileSource() { std::fclose(stream_); }

std::optional<std::uint64_t> FileSource::size() const {
    if (!opened_) return std::nullopt;
    return opened_->size;
}

// A pipe or device gives no identity, and two empty results compare equal, so check_identity lets
// such streams pass. A regular file whose fstat fails later differs from opened_ and is refused.
std::optional<FileSource::Identity> FileSource::identity() const {
#if defined(_WIN32)
    struct _stat64 st;
    if (_fstat64(_fileno(stream_), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
    Identity id;
    id.seconds = st.st_mtime;
    id.change_seconds = st.st_ctime;
#else
    struct stat st;
    if (::fstat(::fileno(stream_), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Identity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.seconds = st.st_mtim.tv_sec;
    id.nanoseconds = st.st_mtim.tv_nsec;
    id.change_seconds = st.st_ctim.tv_sec;
    id.change_nanoseconds = st.st_ctim.tv_nsec;
#endif
    id.size = static_cast<std::uint64_t>(st.st_size);
    return id;
}

namespace {
std::string changed(const std::string& name, const char* how) {
    return name + " changed while it was read (" + how +
           "): nothing is written; run again once it is complete";
}
}  // namespace

void FileSource::check_identity() const {
    if (identity() != opened_) throw ReadError(changed(name_, "its size, time or identity differ"));
}

std::size_t FileSource::read(char* into, std::size_t n) {
    std::size_t count = std::fread(into, 1, n, stream_);
    if (count < n && std::ferror(stream_))
        throw ReadError("cannot read " + name_ + ": " + system_reason());
    pass_.add(into, count);
    return count;
}

void FileSource::rewind() {
    if (std::fseek(stream_, 0, SEEK_SET) != 0)
        throw ReadError("cannot read " + name_ + " again: " + system_reason());
    std::clearerr(stream_);
    check_identity();
    // The pass before the last rewind is the one the last is held against: a
    // look at the first bytes (a byte-order mark, a first line) comes before
    // the first whole pass, and must not stand for it.
    previous_pass_ = pass_;
    pass_ = ByteChecksum{};
}

void FileSource::check_unchanged() {
    UnfilledBytes block(1u << 16);
    while (read(block.data(), block.size()) > 0) {}
    check_identity();
    if (previous_pass_ && !(pass_ == *previous_pass_))
        throw ReadError(changed(name_, "its bytes differ between the two readings"));
}

std::unique_ptr<ByteSource> open_input(const std::string& path) {
    if (path != "-") {
        std::error_code ec;
        // On POSIX systems fopen can open a directory and fail only at the first read, so it is
        // refused here. With ec the test does not throw: a missing path gives false, and fopen
        // then reports the reason.
        if (std::filesystem::is_directory(path, ec))
            throw ReadError(path + " is a directory, not a file");
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        if (!stream) throw ReadError("cannot read " + path + ": " + system_reason());
        return std::make_unique<FileSource>(stream, path);
    }
#if defined(_WIN32)
    // Text mode would turn CR LF into LF and take Ctrl-Z for the end, changing the bytes and their
    // offsets.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return std::make_unique<StdinSource>();
}

}  // namespace wk3export
