#include "tools/wk3dump/wk3_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/text.h"
#include "engine/bytes.h"
#include "wk3/record_types.h"

namespace wk3dump {

namespace {

// The type stands at byte 0 and the body length at byte 2; the length does not count these four
// bytes.
constexpr std::size_t prefix_size = 4;

std::string hex_offset(std::size_t offset) { return "0x" + common::hex(offset, 8); }

}  // namespace

// The offset is put into the message for people and kept as a number for callers.
FormatError::FormatError(std::size_t offset_in_file, const std::string& what)
    : std::runtime_error("offset " + hex_offset(offset_in_file) + ": " + what),
      offset(offset_in_file) {}

namespace {

// `base`: where the bytes stand in their file. A file begins with BOF.
std::vector<Record> split(const std::string& bytes, std::size_t base, bool whole_file) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::vector<Record> records;
    std::size_t offset = 0;
    while (offset < size) {
        if (size - offset < prefix_size) {
            throw FormatError(base + offset, "truncated record prefix: " +
                                                 std::to_string(size - offset) + " of 4 bytes");
        }
        Record record;
        record.offset = base + offset;
        record.type = wk3::load_u16(data, offset);
        const std::size_t length = wk3::load_u16(data, offset + 2);
        const std::size_t present = size - offset - prefix_size;
        if (length > present) {
            throw FormatError(record.offset, "truncated " + type_name(record.type) +
                                                 " record body: " + std::to_string(present) +
                                                 " of " + std::to_string(length) + " bytes");
        }
        if (whole_file && records.empty() && record.type != wk3::record::bof) {
            throw FormatError(record.offset, "not a WK3 file: the first record is " +
                                                 type_name(record.type) + ", not BOF");
        }
        const auto* body = data + offset + prefix_size;
        record.body.assign(body, body + length);
        records.push_back(std::move(record));
        offset += prefix_size + length;
    }
    return records;
}

}  // namespace

std::vector<Record> parse_records(const std::string& file_bytes) {
    if (file_bytes.empty()) throw FormatError(0, "empty file, no BOF record");
    return split(file_bytes, 0, true);
}

std::vector<Record> split_records(const std::string& bytes, std::size_t offset) {
    return split(bytes, offset, false);
}

std::vector<Record> read_file(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::string bytes;
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    if (std::ferror(file.get())) {
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    }
    return parse_records(bytes);
}

std::string type_name(std::uint16_t type) {
    if (const char* name = wk3::record::type_name(type)) return name;
    return "TYPE_" + std::to_string(type);
}

}  // namespace wk3dump
