// The yardstick of wk3export on numbers: the least a converter of an
// all-number CSV file (a header line of names, then fields that are numbers
// or empty, no quotes) can do to write the same WK3 file byte for byte: one
// read of the whole input, one loop over its fields, one buffered write. No
// inference, no checks beyond the record layout's, no engine, no threads.
//
// Written from the record layout (wk3/record_types.h) alone. Usage:
// minimal_converter INPUT.csv OUTPUT.WK3; exits 1 on an input it does not
// take, 2 on a fault of the system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wk3/record_types.h"

namespace {

namespace record = wk3::record;
namespace fields = wk3::fields;

constexpr std::size_t flush_at = 1 << 16;
constexpr unsigned char default_width = 9;
constexpr unsigned char number_width = 8;
constexpr unsigned char general_format = 0x71;  // the defaults' format, and each column's
constexpr unsigned char label_left = 0x27;
constexpr unsigned char label_over_number = 0x22;

// The output, gathered and written in blocks: a byte array and a place in
// it, written out once it holds a block.
class Out {
public:
    explicit Out(int fd) : fd_(fd), bytes_(new char[2 * flush_at + 4096]) {}
    ~Out() { delete[] bytes_; }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    // A record's prefix: its type and body length; the body follows.
    void start(std::uint16_t type, std::size_t body) {
        u16(type);
        u16(static_cast<std::uint16_t>(body));
    }
    void u8(unsigned v) { bytes_[size_++] = static_cast<char>(v); }
    void u16(unsigned v) {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(bytes_ + size_, &w, 2);
        size_ += 2;
    }
    // Whole words, as the layout is little-endian and so is the machine.
    void u64(std::uint64_t v) {
        static_assert(std::endian::native == std::endian::little);
        std::memcpy(bytes_ + size_, &v, 8);
        size_ += 8;
    }
    void zeros(std::size_t n) {
        std::memset(bytes_ + size_, 0, n);
        size_ += n;
    }
    void text(std::string_view t) {
        std::memcpy(bytes_ + size_, t.data(), t.size());
        size_ += t.size();
    }
    bool flush(bool all) {
        if (!all && size_ < flush_at) return true;
        std::size_t at = 0;
        while (at < size_) {
            const ssize_t n = ::write(fd_, bytes_ + at, size_ - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        size_ = 0;
        return true;
    }

private:
    int fd_;
    char* bytes_;  // room for a block and a row of 256 numbers or a header record more
    std::size_t size_ = 0;
};

// The 10-byte extended real of a double: a 64-bit significand with its
// integer bit, then the sign and a 15-bit exponent.
void put_extended(Out& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const unsigned sign = static_cast<unsigned>(bits >> 63);
    const unsigned exponent = static_cast<unsigned>(bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t significand = 0;
    unsigned sign_exponent = sign << 15;
    if (exponent != 0) {
        significand = std::uint64_t{1} << 63 | fraction << 11;
        sign_exponent |= exponent - 1023 + 16383;
    } else if (fraction != 0) {
        int top = 51;
        while (!(fraction >> top & 1)) --top;
        significand = fraction << (63 - top);
        sign_exponent |= static_cast<unsigned>(16383 - 1074 + top);
    } else {
        sign_exponent = 0;  // a zero of either sign is written as +0
    }
    out.u64(significand);
    out.u16(sign_exponent);
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = line.find(',', at);
        parts.push_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos) return parts;
        at = comma + 1;
    }
}

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The field at p up to the next comma or line end (`end` set there) as a
// number, in one pass over its bytes. At most 19 digits around an optional
// point are read exactly: the digits as an integer below 2^53 over a power
// of ten up to 10^22 are two exact doubles, so their quotient is rounded
// once, as from_chars rounds; anything else is left to from_chars.
bool read_field(const char* p, const char*& end, double& v) {
    const bool negative = *p == '-';
    const char* q = p + negative;
    std::uint64_t digits = 0;
    int count = 0, after_point = -1;
    for (;; ++q) {
        const unsigned d = static_cast<unsigned char>(*q) - unsigned{'0'};
        if (d <= 9) {
            digits = digits * 10 + d;
            ++count;
            after_point += after_point >= 0;
        } else if (*q == '.' && after_point < 0) {
            after_point = 0;
        } else {
            break;
        }
    }
    const char* e = q;
    while (*e != ',' && *e != '\n') ++e;
    end = e;
    if (q == e && count > 0 && count <= 19 && digits < (std::uint64_t{1} << 53)) {
        v = static_cast<double>(digits) / powers_of_ten[after_point < 0 ? 0 : after_point];
        if (negative) v = -v;
        return true;
    }
    const auto read = std::from_chars(p, e, v);
    return read.ec == std::errc() && read.ptr == e;
}

int refuse(const char* why) {
    std::fprintf(stderr, "minimal_converter: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return refuse("usage: minimal_converter INPUT.csv OUTPUT.WK3");
    // One read of the whole input.
    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) return std::perror(argv[1]), 2;
    struct stat st {};
    if (::fstat(in, &st) != 0) return std::perror(argv[1]), 2;
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::unique_ptr<char[]> csv(new char[size + 1]);
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::read(in, csv.get() + got, size - got);
        if (n <= 0) return std::perror(argv[1]), 2;
        got += static_cast<std::size_t>(n);
    }
    ::close(in);
    if (size == 0 || csv[size - 1] != '\n') return refuse("the input does not end its last line");
    const std::string_view all(csv.get(), size);
    const std::size_t header_end = all.find('\n');
    const std::vector<std::string_view> names = split(all.substr(0, header_end));
    const std::size_t columns = names.size();
    if (columns > 256) return refuse("more columns than a worksheet has");
    std::size_t rows = 0;
    for (std::size_t at = header_end + 1; at < all.size(); at = all.find('\n', at) + 1) ++rows;
    if (rows > 8191) return refuse("more rows than a worksheet has");

    const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::perror(argv[2]), 2;
    Out out(fd);
    const auto last_row = static_cast<unsigned>(rows);
    out.start(record::bof, fields::bof::size);
    const unsigned char version[] = {0x00, 0x10, 0x04, 0x00};
    for (unsigned char b : version) out.u8(b);
    out.zeros(fields::bof::last_row - 4);
    out.u16(last_row);
    out.u8(0);
    out.u8(static_cast<unsigned>(columns - 1));
    out.zeros(fields::bof::byte16 - fields::bof::last_column - 1);
    out.u8(1);
    out.u8(2);
    out.zeros(fields::bof::size - fields::bof::byte17 - 1);
    for (std::size_t c = 0; c < columns; ++c) {
        if (!out.flush(false)) return std::perror(argv[2]), 2;
        out.start(record::column, fields::column::size);
        out.u8(0);
        out.u8(static_cast<unsigned>(c));
        out.u8(1);
        out.zeros(fields::column::last_row - fields::column::byte2 - 1);
        out.u16(last_row);
    }
    out.start(record::settings3, fields::settings3::size);
    for (unsigned b : {1, 0, 0, 0, 1, 0}) out.u8(b);
    out.start(record::settings4, fields::settings4::size);
    for (unsigned b : {1, 1, 1, 0, 0, 0, 0, 0x19, 0x50, 4, 4}) out.u8(b);
    out.zeros(fields::settings4::size - 11);
    out.start(record::default_width, fields::default_width::size);
    out.zeros(fields::default_width::width);
    out.u8(default_width);
    out.start(record::column_widths, fields::column_widths::pairs + 2 * columns);
    out.zeros(fields::column_widths::pairs);
    for (std::size_t c = 0; c < columns; ++c) {
        out.u8(static_cast<unsigned>(c));
        out.u8(number_width);
    }
    out.start(record::format, fields::format::defaults_size);
    out.u8(0);
    out.u8(record::format_defaults);
    out.zeros(fields::format::default_format - 2);
    out.u8(general_format);
    out.zeros(fields::format::default_prefix - fields::format::default_format - 1);
    out.u8(label_left);
    out.zeros(fields::format::defaults_size - fields::format::default_prefix - 1);
    // Every column the same format: one entry, repeated for the columns after the first.
    out.start(record::format, fields::format::entries + (columns > 1 ? 5 : 4));
    out.u8(0);
    out.u8(record::format_columns);
    out.zeros(fields::format::entries - 2);
    out.u8(general_format);
    out.zeros(2);
    if (columns > 1) {
        out.u8(0x80);
        out.u8(static_cast<unsigned>(columns - 1));
    } else {
        out.u8(0);
    }
    for (unsigned r = 1; r <= last_row; ++r) {
        out.start(record::format, fields::format::row_size);
        out.u8(0);
        out.u8(record::format_row);
        out.u16(r);
        out.zeros(fields::format::row_before - fields::format::row - 2);
        out.u16(r - 1);
        if (!out.flush(false)) return std::perror(argv[2]), 2;
    }
    for (std::size_t c = 0; c < columns; ++c) {
        out.start(record::label, names[c].substr(0, 40).size() + fields::label::fixed);
        out.u16(0);
        out.u8(0);
        out.u8(static_cast<unsigned>(c));
        out.u8(label_over_number);
        out.text(names[c].substr(0, 40));
        out.u8(0);
        if (!out.flush(false)) return std::perror(argv[2]), 2;
    }

    // The one loop: each field read as a number and written as its record,
    // whose first eight bytes (type, length, row, sheet, column) are one store.
    const char* p = all.data() + header_end + 1;
    const char* const end = all.data() + all.size();
    for (std::uint64_t row = 1; p < end; ++row) {
        for (std::uint64_t column = 0;; ++column) {
            if (column >= columns) return refuse("a record is wider than the header");
            const char* field_end = p;
            double v = 0;
            const bool number = read_field(p, field_end, v);
            if (field_end != p) {
                if (!number) return refuse("a field that is not a number");
                out.u64(std::uint64_t{record::number} | std::uint64_t{fields::number::size} << 16 |
                        row << 32 | column << 56);
                put_extended(out, v);
            }
            p = field_end + 1;
            if (*field_end == '\n') break;
        }
        if (!out.flush(false)) return std::perror(argv[2]), 2;
    }
    out.start(record::eof, 0);
    if (!out.flush(true) || ::close(fd) != 0) return std::perror(argv[2]), 2;
    return 0;
}
