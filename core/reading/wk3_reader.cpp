#include "core/reading/wk3_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/text.h"
#include "engine/bytes.h"
#include "wk3/record_types.h"

namespace wk3dump {

namespace {

constexpr std::size_t prefix_size = 4;

std::string hex_offset(std::size_t offset) { return "0x" + common::hex(offset, 8); }

}  // namespace

FormatError::FormatError(std::size_t offset_in_file, const std::string& what)
    : std::runtime_error("offset " + hex_offset(offset_in_file) + ": " + what),
      offset(offset_in_file) {}

namespace {

// Records parsed as the bytes arrive, so that a file is refused as soon as it
// holds more than a worksheet can, whatever its size.
class RecordStream {
public:
    // base: where the bytes stand in their file; a file begins with BOF.
    RecordStream(std::size_t base, bool file_start) : start_(base), file_start_(file_start) {}

    void feed(const char* bytes, std::size_t count) {
        if (count > max_file_bytes - fed_)
            throw FormatError(max_file_bytes, "larger than the largest WK3 file, " +
                                                  std::to_string(max_file_bytes) + " bytes");
        fed_ += count;
        pending_.insert(pending_.end(), bytes, bytes + count);
        if (file_start_ && records_.empty() && pending_.size() >= prefix_size) check_beginning();
        std::size_t at = 0;
        while (pending_.size() - at >= prefix_size) {
            const std::size_t length = wk3::load_u16(pending_.data(), at + 2);
            if (pending_.size() - at - prefix_size < length) break;
            add(at, length);
            at += prefix_size + length;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
        start_ += at;
    }

    std::vector<Record> finish(bool whole_file) {
        if (file_start_ && fed_ == 0) throw FormatError(0, "not a WK3 file: it is empty");
        if (file_start_ && fed_ < prefix_size)
            throw FormatError(0, "not a WK3 file: " + std::to_string(fed_) +
                                     " bytes, too short to begin with a BOF record");
        if (pending_.size() >= prefix_size) {
            throw FormatError(
                start_, "truncated " + type_name(wk3::load_u16(pending_.data(), 0)) +
                            " record body: " + std::to_string(pending_.size() - prefix_size) +
                            " of " + std::to_string(wk3::load_u16(pending_.data(), 2)) + " bytes");
        }
        if (!pending_.empty()) {
            throw FormatError(start_, "truncated record prefix: " +
                                          std::to_string(pending_.size()) + " of 4 bytes");
        }
        if (whole_file && !ended_)
            throw FormatError(start_, "no EOF record: the file ends without one");
        return std::move(records_);
    }

private:
    // A WK3 file begins with a BOF record of the WK3 length; anything else
    // (another program's file, another format's BOF) is named as such rather
    // than read on as records.
    void check_beginning() const {
        const std::uint16_t type = wk3::load_u16(pending_.data(), 0);
        const std::uint16_t length = wk3::load_u16(pending_.data(), 2);
        if (type == wk3::record::bof && length == wk3::fields::bof::size) return;
        throw FormatError(0, type == wk3::record::bof
                                 ? "not a WK3 file: its BOF record is " + std::to_string(length) +
                                       " bytes, not " + std::to_string(wk3::fields::bof::size)
                                 : "not a WK3 file: it does not begin with a BOF record");
    }

    void add(std::size_t at, std::size_t length) {
        Record record;
        record.offset = start_ + at;
        record.type = wk3::load_u16(pending_.data(), at);
        if (ended_)
            throw FormatError(record.offset, "a " + type_name(record.type) + " record after EOF");
        if (records_.size() == max_records)
            throw FormatError(record.offset, "more records than a worksheet holds, " +
                                                 std::to_string(max_records));
        ended_ = record.type == wk3::record::eof;
        const auto* body = pending_.data() + at + prefix_size;
        record.body.assign(body, body + length);
        records_.push_back(std::move(record));
    }

    std::vector<unsigned char> pending_;  // bytes of a record not yet whole
    std::size_t start_ = 0;               // file offset of pending_'s first byte
    bool file_start_;
    std::size_t fed_ = 0;
    bool ended_ = false;
    std::vector<Record> records_;
};

}  // namespace

std::vector<Record> parse_records(const std::string& file_bytes) {
    RecordStream stream(0, true);
    stream.feed(file_bytes.data(), file_bytes.size());
    return stream.finish(false);
}

std::vector<Record> split_records(const std::string& bytes, std::size_t offset) {
    RecordStream stream(offset, false);
    stream.feed(bytes.data(), bytes.size());
    return stream.finish(false);
}

namespace {

std::vector<Record> read_stream(std::FILE* file, const std::string& name) {
    RecordStream stream(0, true);
    std::vector<char> chunk(1 << 16);
    std::size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        stream.feed(chunk.data(), got);
    if (std::ferror(file))
        throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
    return stream.finish(true);
}

}  // namespace

std::vector<Record> read_file(const std::string& path) {
    if (path == standard_input) {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return read_stream(stdin, "standard input");
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    return read_stream(file.get(), path);
}

std::string type_name(std::uint16_t type) {
    if (const char* name = wk3::record::type_name(type)) return name;
    return "TYPE_" + std::to_string(type);
}

}  // namespace wk3dump
