/*
 * Splits an input held whole in memory into records, each field carrying the line and column where
 * its content starts. One Cursor passes through record and the two field readers: a field reader
 * stops on the delimiter or line end after its field, and record consumes it. Widths are checked
 * only once trailing blank records are gone. position_in_field repeats the Cursor's counting over
 * stored text, so the two must change together.
 */
#include "tools/wk3export/csv_reader.h"

namespace wk3export {
namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Walks the input keeping the line and character column of the next byte.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) : bytes_(bytes) {
        if (bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0) index_ = 3;
    }
    bool done() const { return index_ >= bytes_.size(); }
    char peek(std::size_t ahead = 0) const {
        return index_ + ahead < bytes_.size() ? bytes_[index_ + ahead] : '\0';
    }
    Position where() const { return at_; }

    char take() {
        char c = bytes_[index_];
        if (c == '\0') throw InputError(at_, "NUL byte in the input");
        ++index_;
        advance(c);
        return c;
    }

private:
    void advance(char c) {
        // index_ is already past c, so peek() is the byte after it. In CRLF the CR counts nothing
        // and the LF starts the line; a lone CR starts one itself.
        if (c == '\n' || (c == '\r' && peek() != '\n')) {
            ++at_.line;
            at_.column = 1;
        } else if (c != '\r' && !continuation_byte(c)) {
            ++at_.column;
        }
    }

    const std::string& bytes_;
    std::size_t index_ = 0;
    Position at_;
};

bool at_record_end(const Cursor& in) { return in.done() || in.peek() == '\n' || in.peek() == '\r'; }

void take_record_end(Cursor& in) {
    if (in.done()) return;
    if (in.peek() == '\r') in.take();
    if (!in.done() && in.peek() == '\n') in.take();
}

Field quoted_field(Cursor& in, char delimiter) {
    Position opening = in.where();
    in.take();
    Field field{{}, in.where(), true};
    for (;;) {
        if (in.done())
            throw InputError(opening, "unterminated quote: the quoted field has no closing quote");
        char c = in.take();
        if (c != '"') {
            field.text += c;
            continue;
        }
        // A doubled quote is content: "a""b" yields a"b. Any other quote closes the field.
        if (in.peek() == '"') {
            in.take();
            field.text += '"';
            continue;
        }
        if (!at_record_end(in) && in.peek() != delimiter)
            throw InputError(in.where(), "unexpected text after a closing quote");
        return field;
    }
}

Field plain_field(Cursor& in, char delimiter) {
    Field field{{}, in.where(), false};
    while (!at_record_end(in) && in.peek() != delimiter) {
        field.text += in.take();
    }
    return field;
}

CsvRow record(Cursor& in, char delimiter) {
    CsvRow row;
    for (;;) {
        // After a delimiter the loop always reads another field, so "a," gives two, the second
        // empty.
        row.push_back(in.peek() == '"' ? quoted_field(in, delimiter) : plain_field(in, delimiter));
        if (at_record_end(in)) break;
        in.take();  // the delimiter
    }
    take_record_end(in);
    return row;
}

bool blank_record(const CsvRow& row) {
    // A line holding just "" is quoted and therefore counts as a record.
    return row.size() == 1 && !row[0].quoted && row[0].text.empty();
}

void check_width(const CsvRow& row, std::size_t width, Position record_start) {
    if (row.size() == width) return;
    Position at = row.size() > width ? row[width].start : record_start;
    throw InputError(at, "this row has " + std::to_string(row.size()) + " fields, the header has " +
                             std::to_string(width));
}

}  // namespace

std::vector<CsvRow> read_csv(const std::string& bytes, char delimiter) {
    Cursor in(bytes);
    std::vector<CsvRow> rows;
    std::vector<Position> starts;
    while (!in.done()) {
        starts.push_back(in.where());
        rows.push_back(record(in, delimiter));
    }
    // Blank lines at the very end are an editor's leftover, not records.
    while (!rows.empty() && blank_record(rows.back())) {
        rows.pop_back();
        starts.pop_back();
    }
    if (rows.empty()) throw InputError(Position{}, "empty file: no header line");
    for (std::size_t i = 1; i < rows.size(); ++i) check_width(rows[i], rows[0].size(), starts[i]);
    return rows;
}

Position position_in_field(const Field& field, std::size_t offset) {
    Position at = field.start;
    const std::string& t = field.text;
    for (std::size_t i = 0; i < offset && i < t.size(); ++i) {
        char c = t[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) {
            ++at.line;
            at.column = 1;
        } else if (c == '"' && field.quoted) {
            // The file spells this quote with two characters. For "a""b" at column 1, start is
            // column 2 and offset 2 gives 2 + 1 + 2 = 5, the b.
            at.column += 2;
        } else if (c != '\r' && !continuation_byte(c)) {
            ++at.column;
        }
    }
    return at;
}

}  // namespace wk3export
