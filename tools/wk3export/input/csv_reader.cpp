#include "tools/wk3export/input/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/byte_scan.h"
#include "tools/wk3export/input/dialect_sniffer.h"
#include "wk3/limits.h"

namespace wk3export {
namespace {

constexpr std::size_t first_block = 256u << 10;

// Columns count characters, not bytes: in UTF-8 an é is C3 A9, and only the C3 moves the column.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves `at` over bytes[i], whose successor is bytes[i + 1] when i + 1 < n.
void advance(Position& at, const char* bytes, std::size_t i, std::size_t n) {
    char c = bytes[i];
    // CR LF counts once, at the LF; a CR alone, or as the last byte, ends a line itself.
    if (c == '\n' || (c == '\r' && (i + 1 >= n || bytes[i + 1] != '\n'))) {
        ++at.line;
        at.column = 1;
    } else if (c != '\r' && !continuation_byte(c)) {
        ++at.column;
    }
}

// Where bytes[to] stands, bytes[0] standing at `from`.
Position walk(Position from, const char* bytes, std::size_t to, std::size_t n) {
    for (std::size_t i = 0; i < to; ++i) advance(from, bytes, i, n);
    return from;
}

constexpr const char* nul_byte =
    "NUL byte in the input: give --input-encoding with the file's encoding if it is UTF-16 or "
    "UTF-32 (UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE)";

// Another delimiter after a closing quote is that delimiter's file.
std::string after_quote(char next, char delimiter) {
    std::string what = "unexpected text after a closing quote";
    for (char c : {',', ';', '\t', '|'})
        if (next == c && c != delimiter) {
            what += ": give " + delimiter_option(c);
            what += " if that is the delimiter";
        }
    return what;
}

// The delimiters the blocks mark apart from what stops them.
bool splits_in_blocks(char delimiter) {
    return delimiter != '\n' && delimiter != '\r' && delimiter != '\0' && delimiter != '"';
}

struct PlainRun {
    std::size_t at;  // the line feed after the fields, or the next field's start
    std::size_t stored;
    bool line_end;
};

// The plain fields from b[start] that end at a delimiter or a line feed,
// found 64 bytes at a time up to a byte of the marker's `others` or the last
// 64 bytes held, and at most `room` (at least 1) of them; the record at
// b[from]. Kept apart from the rest of the split so that its state stays in
// registers.
PlainRun plain_fields(const FieldMarker& marker, const char* b, std::size_t n, std::size_t from,
                      std::size_t start, FieldView* out, std::size_t room) {
    if (n - start < 64) return {start, 0, false};
    // Pointers rather than indices: a field's stores are then a subtraction each.
    const char* const record = b + from;
    const char* const last_block = b + n - 64;
    const char* field = b + start;
    FieldView* const first = out;
    FieldView* const last = out + room;
    auto store = [&](const char* end) {
        *out++ = FieldView{std::string_view(field, static_cast<std::size_t>(end - field)),
                           static_cast<std::size_t>(field - record), false};
        field = end + 1;
    };
    auto run = [&](std::size_t at, bool line_end) {
        return PlainRun{at, static_cast<std::size_t>(out - first), line_end};
    };
    for (const char* p = field; p <= last_block; p += 64) {
        const FieldMarks m = marker.marks(p);
        std::uint64_t ends = m.delimiters & (m.others - 1) & ~m.others;
        // A block ends at most 64 fields: with room for them and the line's
        // last, none is counted.
        if (last - out > 64) {
            for (; ends; ends &= ends - 1) store(p + std::countr_zero(ends));
        } else {
            for (; ends; ends &= ends - 1) {
                store(p + std::countr_zero(ends));
                if (out == last) return run(static_cast<std::size_t>(field - b), false);
            }
        }
        if (m.others) {
            const char* const stop = p + std::countr_zero(m.others);
            if (*stop != '\n') break;
            store(stop);
            return run(static_cast<std::size_t>(stop - b), true);
        }
    }
    return run(static_cast<std::size_t>(field - b), false);
}

}  // namespace

Position Record::where(std::size_t k) const {
    return walk(start, raw.data(), fields[k].raw_offset, raw.size());
}

Position Record::where_in(std::size_t k, std::size_t offset) const {
    return position_in_field(where(k), fields[k].text, fields[k].quoted, offset);
}

CsvReader::CsvReader(ByteSource& source, char delimiter, std::size_t max_fields)
    : source_(&source),
      delimiter_(delimiter),
      max_fields_(max_fields),
      in_blocks_(splits_in_blocks(delimiter)),
      buffer_(read_block(source, first_block)) {
    bytes_ = buffer_.data();
    blank_.fields.push_back(FieldView{});
}

CsvReader::CsvReader(std::string_view held, char delimiter, std::size_t max_fields)
    : source_(nullptr),
      delimiter_(delimiter),
      max_fields_(max_fields),
      in_blocks_(splits_in_blocks(delimiter)) {
    bytes_ = held.data();
    end_ = held.size();
    at_eof_ = true;
    blank_.fields.push_back(FieldView{});
}

// For a start inside the file, to be called before the first next(): no byte-order mark is looked
// for, and offsets and lines count on from the place given.
void CsvReader::continue_at(std::uint64_t at, int line) {
    first_ = false;
    dropped_ = at;
    line_ = line;
}

// Moves the unread bytes to the front, which ends the views into the buffer, while dropped_ keeps
// file offsets right: with begin_ 200000 and end_ 262144, 62144 bytes move and dropped_ grows by
// 200000. The call that finds the end still returns true; later ones return false.
bool CsvReader::refill() {
    if (at_eof_ || !source_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        dropped_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    // With no room left, read would be asked for 0 bytes and its 0 taken for the end.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // one record this long
    bytes_ = buffer_.data();
    std::size_t n = source_->read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) at_eof_ = true;
    end_ += n;
    return true;
}

const Record* CsvReader::next() {
    if (blanks_waiting_ == 0 && holding_) {
        holding_ = false;
        return &record_;
    }
    if (blanks_waiting_ == 0) {
        for (;;) {
            const Record* r = next_in_file();
            if (!r) {
                blanks_waiting_ = 0;  // they ended the file
                return nullptr;
            }
            if (!r->blank()) {
                if (blanks_waiting_ == 0) return r;
                holding_ = true;
                break;
            }
            if (blanks_waiting_++ == 0) next_blank_line_ = r->start.line;
        }
    }
    --blanks_waiting_;
    blank_.start = Position{next_blank_line_++, 1};
    return &blank_;
}

const Record* CsvReader::next_in_file() {
    if (first_) {
        // A source may give fewer than three bytes at a time, so this reads on until the mark can
        // be told or the input ends.
        while (end_ - begin_ < 3 && refill()) {}
        if (end_ - begin_ >= 3 && std::memcmp(bytes_ + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
        first_ = false;
    }
    for (;;) {
        if (begin_ == end_ && at_eof_) return nullptr;
        // After a refill the record is parsed again from its first byte, which works because parse
        // moves begin_ and line_ only when it is done.
        if (begin_ < end_ && parse(begin_) == Parse::done) return &record_;
        // Otherwise an open quote would keep doubling the buffer until the input ends.
        if (end_ - begin_ >= max_record_bytes)
            throw InputError(Position{line_, 1},
                             "a record of more than " + std::to_string(max_record_bytes >> 20) +
                                 " MiB: far more than a worksheet row holds (is a quote left "
                                 "open?)");
        refill();
    }
}

// Parses the record at bytes_[from]; need_more when it runs into the end of
// the bytes held before the end of the input.
CsvReader::Parse CsvReader::parse(std::size_t from) {
    const char* b = bytes_;
    const std::size_t n = end_;
    const char delimiter = delimiter_;
    const bool more = !at_eof_;
    const std::size_t max_fields = max_fields_;  // not reloaded after each field's stores
    const bool in_blocks = in_blocks_;
    const FieldMarker marker(delimiter);
    StopScan plain_end(b, n, delimiter, '\n', '\r', '\0');
    const ByteScan quoted_stop('"', '\n', '\r', '\0');
    std::vector<FieldView>& fields = record_.fields;
    std::size_t count = 0;  // fields of this record; the vector keeps its size between records
    // Held in locals, as the stores of a field could otherwise be the vector's own.
    FieldView* out = fields.data();
    std::size_t room = fields.size();
    auto grow = [&] {
        fields.resize(2 * count + 8);
        out = fields.data();
        room = fields.size();
    };
    auto add = [&](std::string_view text, std::size_t offset, bool quoted) {
        if (count == room) grow();
        FieldView& f = out[count++];
        f.text = text;
        f.raw_offset = offset;
        f.quoted = quoted;
    };
    unquoted_.clear();
    unquoted_fields_.clear();
    const Position start{line_, 1};
    auto at = [&](std::size_t i) { return walk(start, b + from, i - from, n - from); };
    auto field = [&] { return static_cast<int>(count + 1); };
    // Refused as the field beyond them starts, before the line is held whole.
    // The field's text names it, when it is plain and held whole: in a header
    // it is the column's name.
    auto refuse_field = [&](std::size_t at_byte) {
        const std::size_t stop = at_byte < n && b[at_byte] != '"' ? plain_end.find(at_byte) : n;
        const std::string text = stop < n ? std::string(b + at_byte, stop - at_byte) : "";
        throw InputError(at(at_byte), static_cast<int>(count + 1), text,
                         "more than " + std::to_string(max_fields_) + " fields: a worksheet has " +
                             std::to_string(wk3::limits::columns) +
                             " columns (--columns or --exclude keeps fewer; a value that holds "
                             "the delimiter must be quoted)");
    };
    int lines = 0;  // line breaks inside quoted fields
    std::size_t i = from;
    for (;;) {
        // A quoted field is the byte loop's: its block would be marked for nothing.
        if (in_blocks && count < max_fields && (i >= n || b[i] != '"')) {
            if (count == room) grow();
            const PlainRun run = plain_fields(marker, b, n, from, i, out + count,
                                              std::min(room, max_fields) - count);
            count += run.stored;
            i = run.at;
            if (run.line_end) break;
            if (run.stored > 0) {
                if (count >= max_fields) refuse_field(i);
                if (count == room) continue;
            }
        }
        if (i < n && b[i] == '"') {
            const std::size_t open = i++;
            const std::size_t content = i;
            bool doubled = false;
            for (;;) {
                i += quoted_stop.find(b + i, n - i);
                if (i >= n) {
                    if (more) return Parse::need_more;
                    throw InputError(at(open), field(), "",
                                     "unterminated quote: the quoted field has no closing quote");
                }
                const char c = b[i];
                if (c == '"') {
                    if (i + 1 >= n && more) return Parse::need_more;
                    if (i + 1 < n && b[i + 1] == '"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (c == '\0') throw InputError(at(i), field(), "", nul_byte);
                if (c == '\n') {
                    ++lines;
                } else {  // '\r'
                    if (i + 1 >= n && more) return Parse::need_more;
                    if (i + 1 >= n || b[i + 1] != '\n') ++lines;
                }
                ++i;
            }
            const std::size_t close = i++;
            if (i < n && b[i] != delimiter && b[i] != '\n' && b[i] != '\r')
                throw InputError(at(i), field(), "", after_quote(b[i], delimiter));
            if (doubled) {
                const std::size_t put = unquoted_.size();
                for (std::size_t k = content; k < close; ++k) {
                    unquoted_ += b[k];
                    if (b[k] == '"') ++k;  // the second of a doubled quote
                }
                unquoted_fields_.push_back({count, put, unquoted_.size() - put});
            }
            add(std::string_view(b + content, close - content), content - from, true);
        } else {
            const std::size_t s = i;
            i = plain_end.find(i);
            if (i < n && b[i] == delimiter) {  // most fields end so
                add(std::string_view(b + s, i - s), s - from, false);
                ++i;
                if (count >= max_fields) refuse_field(i);
                continue;
            }
            if (i < n && b[i] == '\0') throw InputError(at(i), field(), "", nul_byte);
            if (i >= n && more) return Parse::need_more;
            add(std::string_view(b + s, i - s), s - from, false);
        }
        if (i < n && b[i] == delimiter) {
            ++i;
            if (count >= max_fields) refuse_field(i);
            continue;
        }
        break;
    }
    if (i < n) {  // the record's line break
        if (b[i] == '\r') {
            ++i;
            if (i >= n && more) return Parse::need_more;
            if (i < n && b[i] == '\n') ++i;
        } else {
            ++i;
        }
        ++lines;
    }
    fields.resize(count);
    for (const Unquoted& u : unquoted_fields_)
        fields[u.field].text = std::string_view(unquoted_.data() + u.at, u.size);
    record_.start = start;
    record_.at = dropped_ + from;
    record_.raw = std::string_view(b + from, i - from);
    line_ += lines;
    begin_ = i;
    return Parse::done;
}

void start_after_lines(ByteSource& source, CsvReader& reader, std::uint64_t bytes, int lines) {
    if (bytes == 0) return;
    char block[4096];
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t got = source.read(block, std::min<std::uint64_t>(left, sizeof block));
        if (got == 0) throw InputError("the file changed while it was read");
        left -= got;
    }
    reader.continue_at(bytes, lines + 1);
}

Position position_in_field(Position start, std::string_view t, bool quoted, std::size_t offset) {
    Position at = start;
    for (std::size_t i = 0; i < offset && i < t.size(); ++i) {
        char c = t[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) {
            ++at.line;
            at.column = 1;
        } else if (c == '"' && quoted) {
            // The text has its quotes undoubled, but each took two columns in the file: with a"b
            // starting at column 5, offset 2 gives column 8.
            at.column += 2;
        } else if (c != '\r' && !continuation_byte(c)) {
            ++at.column;
        }
    }
    return at;
}

}  // namespace wk3export
