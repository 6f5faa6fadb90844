#include "tools/wk3export/input/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace wk3export {
namespace {

std::string system_reason() { return std::strerror(errno); }

// Reads stdin into `held` up to the bound; true when it ended there.
bool read_stdin_up_to_bound(std::string& held) {
    std::vector<char> block(1u << 16);
    while (held.size() < stdin_memory_bound) {
        std::size_t n = std::fread(block.data(), 1, block.size(), stdin);
        held.append(block.data(), n);
        if (n < block.size()) {
            if (std::ferror(stdin))
                throw ReadError("cannot read standard input: " + system_reason());
            return true;
        }
    }
    return false;
}

std::unique_ptr<ByteSource> spooled_stdin(const std::string& held) {
    std::FILE* spool = std::tmpfile();
    if (!spool)
        throw ReadError("cannot make a temporary file for standard input: " + system_reason());
    auto source = std::make_unique<FileSource>(spool, "<stdin>");
    std::vector<char> block(1u << 16);
    bool ok = std::fwrite(held.data(), 1, held.size(), spool) == held.size();
    for (std::size_t n; ok && (n = std::fread(block.data(), 1, block.size(), stdin)) > 0;)
        ok = std::fwrite(block.data(), 1, n, spool) == n;
    if (std::ferror(stdin)) throw ReadError("cannot read standard input: " + system_reason());
    if (!ok || std::fflush(spool) != 0)
        throw ReadError("cannot spool standard input to a temporary file: " + system_reason());
    source->rewind();
    return source;
}

}  // namespace

std::size_t MemorySource::read(char* into, std::size_t n) {
    std::size_t count = std::min(n, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return count;
}

FileSource::~FileSource() { std::fclose(stream_); }

std::size_t FileSource::read(char* into, std::size_t n) {
    std::size_t count = std::fread(into, 1, n, stream_);
    if (count < n && std::ferror(stream_))
        throw ReadError("cannot read " + name_ + ": " + system_reason());
    return count;
}

void FileSource::rewind() {
    if (std::fseek(stream_, 0, SEEK_SET) != 0)
        throw ReadError("cannot read " + name_ + " again: " + system_reason());
    std::clearerr(stream_);
}

std::unique_ptr<ByteSource> open_input(const std::string& path) {
    if (path != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            throw ReadError(path + " is a directory, not a file");
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        if (!stream) throw ReadError("cannot read " + path);
        return std::make_unique<FileSource>(stream, path);
    }
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string held;
    if (read_stdin_up_to_bound(held)) return std::make_unique<MemorySource>(std::move(held));
    return spooled_stdin(held);
}

}  // namespace wk3export
