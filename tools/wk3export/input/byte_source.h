// Where the CSV's bytes come from, read in blocks and readable twice: a file,
// bytes in memory, or standard input kept in memory up to a bound and spooled
// to a temporary file beyond it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wk3export {

// The system could not read (or spool) the input; the message names it.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into `into`; 0 at the end. Throws ReadError.
    virtual std::size_t read(char* into, std::size_t n) = 0;
    // Back to the first byte, for another pass.
    virtual void rewind() = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* into, std::size_t n) override;
    void rewind() override { at_ = 0; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

class FileSource : public ByteSource {
public:
    // Takes ownership of the open stream; `name` is for messages.
    FileSource(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* into, std::size_t n) override;
    void rewind() override;

private:
    std::FILE* stream_;
    std::string name_;
};

// Standard input held in memory up to this many bytes; beyond, spooled.
constexpr std::size_t stdin_memory_bound = 4u << 20;

// The file at `path` ("-" for standard input). Throws ReadError naming the
// path when it cannot be opened or spooled.
std::unique_ptr<ByteSource> open_input(const std::string& path);

}  // namespace wk3export
