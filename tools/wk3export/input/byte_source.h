// Where the CSV's bytes come from, read in blocks and readable twice: a file,
// bytes in memory, or standard input kept in memory up to a bound and spooled
// to a temporary file beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/wk3export/input/byte_checksum.h"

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
    // After the last pass: reads what is left, and throws ReadError unless the
    // pass read the bytes the first one did, from the same, unchanged file.
    virtual void check_unchanged() {}
    // After a last pass that read none of it: throws ReadError unless it is
    // the same, unchanged file it was when opened.
    virtual void check_same_file() {}
    // The bytes it held when opened, where that is known: all a buffer for
    // the whole input need hold, though a file may grow after.
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

// Reads until `n` bytes are in or the source ends: the number read.
std::size_t read_up_to(ByteSource& source, char* into, std::size_t n);

// The bytes to read at a time from `source`: `block`, or less for an input
// known to be smaller, so that a small file takes a small buffer (a large
// one costs the system a mapping of its own, made and undone in every run).
std::size_t read_block(const ByteSource& source, std::size_t block);

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* into, std::size_t n) override;
    void rewind() override { at_ = 0; }
    std::optional<std::uint64_t> size() const override { return bytes_.size(); }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Bytes already taken from `rest`, then what `rest` reads from where it
// stands: a source read on from a known place by a reader of its own. Read
// once; the passes after it rewind `rest` itself.
class ResumedSource : public ByteSource {
public:
    ResumedSource(std::string taken, ByteSource& rest) : taken_(std::move(taken)), rest_(rest) {}
    std::size_t read(char* into, std::size_t n) override;
    void rewind() override;  // throws std::logic_error

private:
    std::string taken_;
    std::size_t at_ = 0;
    ByteSource& rest_;
};

// A file read in passes. Its identity, size and times are taken when it is
// opened, and compared at each rewind and at the last check, so that a write
// while the first pass reads is seen too; the bytes of each pass are summed,
// for a change within one tick of a coarse file-system clock.
class FileSource : public ByteSource {
public:
    // Takes ownership of the open stream; `name` is for messages.
    FileSource(std::FILE* stream, std::string name);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* into, std::size_t n) override;
    void rewind() override;
    void check_unchanged() override;
    void check_same_file() override { check_identity(); }
    std::optional<std::uint64_t> size() const override;

    // What fstat tells of a regular file; nothing of other kinds.
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t seconds = 0, nanoseconds = 0;  // of the last modification
        // Of the last change of the file or its times: no writer can set it back.
        std::int64_t change_seconds = 0, change_nanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };

private:
    std::optional<Identity> identity() const;
    void check_identity() const;

    std::FILE* stream_;
    std::string name_;
    std::optional<Identity> opened_;
    ByteChecksum pass_;                          // of the bytes read since the last rewind
    std::optional<ByteChecksum> previous_pass_;  // of the bytes read before it
};

// Standard input held in memory up to this many bytes; beyond, spooled to an
// unnamed file in TMPDIR (or /tmp; on Windows the user's temporary directory,
// deleted on close). It is read only as far as the first pass
// reads it; later passes read what it read.
constexpr std::size_t stdin_memory_bound = 4u << 20;

// The file at `path` ("-" for standard input). Throws ReadError naming the
// path when it cannot be opened or spooled.
std::unique_ptr<ByteSource> open_input(const std::string& path);

}  // namespace wk3export
