#include "tools/wk3export/input/dialect_sniffer.h"

#include <algorithm>
#include <vector>

#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/input/unfilled_bytes.h"

namespace wk3export {
namespace {

constexpr char candidates[] = {',', ';', '\t', '|', ' '};

// The sample up to its last line break outside quotes: a record cut by the
// sample's end would look like a short row or an open quote.
std::string_view whole_records(std::string_view bytes) {
    bool quoted = false;
    std::size_t end = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '"') quoted = !quoted;
        if (bytes[i] == '\n' && !quoted) end = i + 1;
    }
    return bytes.substr(0, end);
}

struct SampleRecord {
    std::size_t fields;
    std::uint64_t at;
    int line;
    bool first_empty;  // its first field is empty
    bool first_quoted;
    bool comment;       // its first byte is '#'
    std::string first;  // its first field's text
};

struct Reading {
    std::vector<SampleRecord> records;
    bool fault = false;  // the reader refused a record of the sample
};

// The sample from byte `from` (line `line`) read with `delimiter`.
Reading read_sample(std::string_view sample, std::size_t from, int line, char delimiter) {
    Reading out;
    CsvReader reader(sample.substr(from), delimiter, unlimited_fields);
    if (from > 0) reader.continue_at(from, line);
    try {
        while (out.records.size() < dialect_sample_records) {
            const Record* r = reader.next();
            if (!r) break;
            if (r->blank()) continue;
            out.records.push_back(SampleRecord{r->fields.size(), r->at, r->start.line,
                                               r->fields[0].text.empty(), r->fields[0].quoted,
                                               !r->raw.empty() && r->raw[0] == '#',
                                               std::string(r->fields[0].text)});
        }
    } catch (const InputError&) {
        out.fault = true;
    }
    return out;
}

// A field a number's shape at a glance: digits with at most one '.' or ','
// between them. Only what tells a decimal comma from a point is asked.
enum class Shape { other, point, comma };
Shape number_shape(std::string_view t) {
    std::size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    std::size_t digits = 0, separators = 0;
    char separator = 0;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') {
            ++digits;
        } else if ((t[i] == '.' || t[i] == ',') && separators == 0 && digits > 0) {
            ++separators;
            separator = t[i];
        } else {
            return Shape::other;
        }
    }
    if (digits == 0 || (separators > 0 && t.back() == separator)) return Shape::other;
    if (separators == 0) return Shape::point;  // an integer reads either way
    return separator == '.' ? Shape::point : Shape::comma;
}

// What a delimiter makes of the sample.
struct Fit {
    bool consistent = false;  // a header and rows of one count, more than one
    bool as_before = false;   // reads as the tool read it before: rows of the header's width
    std::size_t header = 0;   // index of the header among the records
    RowNames row_names = RowNames::none;
};

// A header one short is taken for row names only where the rows' first
// fields look like them: distinct, and apart by a tab or a blank, or (two
// rows at least) quoted or counting the rows from 1, which no unquoted value
// holding the delimiter explains.
bool row_names_below(const std::vector<SampleRecord>& rows, std::size_t from, char delimiter) {
    std::vector<std::string> seen;
    bool quoted = true, counting = true;
    for (std::size_t i = from; i < rows.size(); ++i) {
        if (std::find(seen.begin(), seen.end(), rows[i].first) != seen.end()) return false;
        seen.push_back(rows[i].first);
        quoted = quoted && rows[i].first_quoted;
        counting = counting && rows[i].first == std::to_string(i - from + 1);
    }
    if (delimiter == '\t' || delimiter == ' ') return true;
    return rows.size() >= from + 2 && (quoted || counting);
}

Fit fit(const Reading& r, const DialectGiven& g, bool may_skip, char delimiter) {
    Fit f;
    const auto& rec = r.records;
    if (rec.empty()) {
        f.as_before = !r.fault;
        return f;
    }
    const std::size_t h = rec[0].fields;
    bool rows_fit = !r.fault;
    for (std::size_t i = 1; i < rec.size() && rows_fit; ++i)
        rows_fit = g.ragged ? rec[i].fields <= h : rec[i].fields == h;
    f.as_before = rows_fit;
    if (r.fault) return f;
    // The rows' count is the last record's; the rows are the records from
    // which every later one has it, the header the one above them (one
    // field short for row names), the lines above it shorter still.
    const std::size_t width = rec.back().fields;
    if (width < 2) return f;
    std::size_t p = rec.size() - 1;
    while (p > 0 && rec[p - 1].fields == width) --p;
    // Below a '#' line above the block, '#' lines that start it are comments
    // too, whatever their fields.
    while (p > 0 && p + 1 < rec.size() && rec[p - 1].comment && rec[p].comment) ++p;
    std::size_t header = p;
    if (p > 0 && g.header && !g.ragged && rec[p - 1].fields + 1 == width &&
        row_names_below(rec, p, delimiter))
        header = p - 1;
    // Lines above want a header and a row below them.
    const std::size_t rows_from = header < p ? p : p + 1;
    if (header > 0 && (!may_skip || header > most_preamble_lines || rows_from >= rec.size()))
        return f;
    for (std::size_t i = 0; i < header; ++i)
        if (!rec[i].comment && rec[i].fields >= rec[header].fields) return f;
    f.consistent = true;
    f.header = header;
    if (header < p)
        f.row_names = RowNames::short_header;
    else if (g.header && rec[header].first_empty)
        f.row_names = RowNames::unnamed;
    return f;
}

// Whether every field of the rows apart by blanks is quoted, a number or
// R's NA: the evidence a blank needs, as it splits words too.
bool blank_separated_values(std::string_view sample, const Preamble& pre) {
    CsvReader reader(sample.substr(pre.bytes), ' ', unlimited_fields);
    std::size_t seen = 0;
    try {
        while (const Record* r = reader.next()) {
            if (r->blank()) continue;
            if (seen++ == 0) continue;  // the header
            for (const FieldView& f : r->fields)
                if (!f.quoted && f.text != "NA" && number_shape(f.text) == Shape::other)
                    return false;
            if (seen > dialect_sample_records) break;
        }
    } catch (const InputError&) {
        return false;
    }
    return seen > 1;
}

// Numbers with a decimal comma and none with a point.
bool decimal_commas(std::string_view sample, char delimiter, const Preamble& pre) {
    CsvReader reader(sample.substr(pre.bytes), delimiter, unlimited_fields);
    std::size_t commas = 0, points = 0, seen = 0;
    try {
        while (const Record* r = reader.next()) {
            if (seen++ == 0) continue;  // the header
            for (const FieldView& f : r->fields) {
                const Shape s = number_shape(f.text);
                commas += s == Shape::comma;
                points += s == Shape::point && f.text.find('.') != std::string_view::npos;
            }
            if (seen > dialect_sample_records) break;
        }
    } catch (const InputError&) {
        return false;
    }
    return commas > 0 && points == 0;
}

// Byte and line after the first `n` lines, or after the leading lines that
// start with `comment`.
Preamble lines_above(std::string_view sample, std::optional<std::size_t> n,
                     std::optional<char> comment) {
    Preamble p;
    while (p.bytes < sample.size()) {
        if (n && static_cast<std::size_t>(p.lines) >= *n) break;
        if (!n && (!comment || sample[p.bytes] != *comment)) break;
        const std::size_t end = sample.find('\n', p.bytes);
        if (end == std::string_view::npos) {
            p.bytes = sample.size();
        } else {
            p.bytes = end + 1;
        }
        ++p.lines;
    }
    return p;
}

Preamble preamble_of(const Reading& r, std::size_t header, const Preamble& given) {
    if (header == 0) return given;
    return Preamble{r.records[header].at, r.records[header].line - 1};
}

}  // namespace

std::string delimiter_word(char delimiter) {
    if (delimiter == '\t') return "tab";
    // Appended, not chained: GCC 12 at -O3 misreads "'" + ... as an
    // overlapping copy (a false -Wrestrict).
    std::string word = "'";
    word += delimiter;
    word += '\'';
    return word;
}

std::string delimiter_option(char delimiter) { return "-d " + delimiter_word(delimiter); }

std::string dialect_sample(ByteSource& source, bool& whole) {
    UnfilledBytes bytes(dialect_sample_bytes);
    const std::size_t n = read_up_to(source, bytes.data(), bytes.size());
    whole = n < bytes.size();
    if (!whole) {  // exactly full: one more byte tells
        char one;
        whole = source.read(&one, 1) == 0;
    }
    source.rewind();
    return std::string(bytes.data(), n);
}

Dialect sniff_dialect(std::string_view all, bool whole, const DialectGiven& g) {
    const std::string_view sample = whole ? all : whole_records(all);
    Dialect d;
    d.delimiter = g.delimiter;
    const bool given_preamble = g.skip || g.comment;
    const Preamble above = lines_above(sample, g.skip, g.comment);
    d.preamble = above;
    d.preamble_past_sample = !whole && above.lines > 0 && above.bytes >= sample.size();
    if (d.preamble_past_sample) return d;
    const bool may_skip = !given_preamble && g.header;
    auto reading = [&](char delimiter) {
        return read_sample(sample, above.bytes, above.lines + 1, delimiter);
    };
    auto take = [&](char delimiter, const Reading& r, const Fit& f) {
        d.delimiter = delimiter;
        d.row_names = f.row_names;
        if (f.header > 0) {
            d.preamble = preamble_of(r, f.header, above);
            d.preamble_found = true;
        }
    };
    const Reading base = reading(g.delimiter);
    const Fit base_fit = fit(base, g, may_skip, g.delimiter);
    const bool one_column =
        base_fit.as_before && !base.records.empty() && base.records[0].fields == 1;
    if (base_fit.as_before && !one_column) {
        if (base_fit.consistent && base_fit.header == 0 && base_fit.row_names == RowNames::unnamed)
            d.row_names = RowNames::unnamed;
        return d;
    }
    if (base_fit.consistent && base_fit.header == 0 && !one_column) {
        take(g.delimiter, base, base_fit);
        return d;
    }
    if (g.delimiter_given && base_fit.consistent) take(g.delimiter, base, base_fit);
    if (g.delimiter_given) return d;
    struct Candidate {
        char delimiter;
        Reading reading;
        Fit fit;
    };
    // Read from the first line on, then with lines above; a blank splits
    // words too: it is taken only where nothing else is, and only over
    // quoted values and numbers. What read as one column becomes another
    // only with a header as wide as the rows at the top and a row below it:
    // "address" over "12 High St" is neither lines above nor row names, and
    // a header alone shows no rows alike.
    std::vector<Candidate> at_top, below;
    for (char c : candidates) {
        if (c == g.delimiter) continue;
        Reading r = reading(c);
        Fit f = fit(r, g, may_skip, c);
        if (!f.consistent) continue;
        if (one_column &&
            (f.header > 0 || f.row_names == RowNames::short_header || r.records.size() < 2))
            continue;
        (f.header == 0 ? at_top : below).push_back(Candidate{c, std::move(r), f});
    }
    for (auto* found : {&at_top, &below}) {
        if (found->size() > 1 && found->back().delimiter == ' ') found->pop_back();
        if (found->size() > 1) {
            d.ambiguous[0] = (*found)[0].delimiter;
            d.ambiguous[1] = (*found)[1].delimiter;
            return d;
        }
        if (found == &at_top && found->empty() && base_fit.consistent) {
            take(g.delimiter, base, base_fit);  // the default, with lines above
            return d;
        }
        if (found->empty()) continue;
        const Candidate& c = found->front();
        const Preamble pre = preamble_of(c.reading, c.fit.header, above);
        if (c.delimiter == ' ' && !blank_separated_values(sample, pre)) return d;
        take(c.delimiter, c.reading, c.fit);
        d.delimiter_found = true;
        d.decimal_comma_found =
            c.delimiter == ';' && !g.decimal_comma && decimal_commas(sample, ';', pre);
        return d;
    }
    return d;
}

std::string dialect_said(const Dialect& d) {
    std::vector<std::string> said;
    if (d.delimiter_found) said.push_back("delimiter " + delimiter_word(d.delimiter) + " (found)");
    if (d.decimal_comma_found) said.push_back("decimal comma (found)");
    if (d.preamble.lines > 0)
        said.push_back(std::to_string(d.preamble.lines) +
                       (d.preamble.lines == 1 ? " line" : " lines") + " skipped above the header");
    if (d.row_names != RowNames::none)
        said.push_back(d.row_names == RowNames::short_header
                           ? "row names in column 1 (the header is one name short)"
                           : "row names in column 1 (its name is empty)");
    std::string line;
    for (const std::string& s : said) line += (line.empty() ? "" : ", ") + s;
    return line;
}

}  // namespace wk3export
