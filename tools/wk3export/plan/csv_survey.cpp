#include "tools/wk3export/plan/csv_survey.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tools/wk3export/inference/bare_number.h"
#include "tools/wk3export/inference/worksheet_limits.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/pipeline/batches_ahead.h"
#include "tools/wk3export/pipeline/cores.h"
#include "tools/wk3export/pipeline/record_batch.h"
#include "tools/wk3export/pipeline/records_ahead.h"
#include "tools/wk3export/plan/column_letters.h"
#include "tools/wk3export/plan/name_check.h"

namespace wk3export {
namespace {

// The names as the worksheet holds them; `first` is the first record, where
// the names stand or, without a header line, the fields the letters name.
std::vector<std::string> column_names(const std::vector<std::string>& texts, const Record& first,
                                      const TextEncoder& encoder, const Options& o) {
    const Record& header = first;
    auto fault = [&](std::size_t k, Position at, const std::string& what) {
        return InputError(at, static_cast<int>(k + 1), texts[k], what);
    };
    if (texts.size() > max_columns)
        throw fault(max_columns, header.where(max_columns),
                    "more than " + std::to_string(max_columns) + " columns: a worksheet has " +
                        std::to_string(max_columns));
    std::vector<std::string> names;
    std::vector<std::string> keys;  // of the names so far, for comparing
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string& text = texts[k];
        std::string name;
        try {
            encoder.encode_into(text, name);
        } catch (const EncodingError& e) {
            throw fault(k, header.where_in(k, e.offset), e.what() + encoding_advice(e, o));
        }
        std::string problem = column_name_problem(name, keys);
        if (!problem.empty()) throw fault(k, header.where(k), problem);
        names.push_back(name);
    }
    return names;
}

// Both readings of a bare number in one (read_bare_number), on whichever
// thread has the time.
FieldNumber read_number(std::string_view text) {
    const BareNumber b = read_bare_number(text);
    return FieldNumber{b.value, b.decimals, b.valued};
}

InputError too_many_rows(int line, bool names_row) {
    const Position at{line, 0};
    return InputError(at, "more than " + std::to_string(sheet_rows(names_row)) + " data rows" +
                              (names_row ? " (the worksheet's " + std::to_string(max_rows) +
                                               " rows less the names row)"
                                         : ": a worksheet has " + std::to_string(max_rows)) +
                              "; --split writes them as several files, --max-rows N keeps the "
                              "first N");
}

const char* first_line_word(const Options& o) {
    return o.input_header ? "the header" : "the first line";
}

std::string fields_word(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

std::string delimiter_word(char delimiter) {
    if (delimiter == '\t') return "tab";
    // Appended, not chained: GCC 12 at -O3 misreads "'" + ... as an
    // overlapping copy (a false -Wrestrict).
    std::string word = "'";
    word += delimiter;
    word += '\'';
    return word;
}

// Without -d, a first line of one field that holds ';' or a tab is a file
// read with the wrong delimiter more often than a column so named.
void check_delimiter(const Record& first, const Options& o) {
    if (o.delimiter_given || first.fields.size() != 1) return;
    const std::string_view text = first.fields[0].text;
    const char* holding = text.find(';') != std::string_view::npos    ? "';'"
                          : text.find('\t') != std::string_view::npos ? "a tab"
                                                                      : nullptr;
    if (!holding) return;
    std::string option = holding[0] == '\'' ? "-d ';'" : "-d tab";
    throw InputError(first.where(0), 1, std::string(text),
                     std::string(first_line_word(o)) + " is one field holding " + holding +
                         ": give " + option + " if that is the delimiter, or -d , for one column");
}

// The data rows, each checked against the first record's width and the
// worksheet's rows; the first fault of each kind is kept, for the faults of
// the file as a whole come before those of its values.
struct Survey {
    Survey(std::size_t width, const Options& o, const std::vector<std::string>& csv_names,
           const TextEncoder& encoder)
        : width(width),
          o(o),
          csv_names(csv_names),
          encoder(encoder),
          ascii_kept(encoder.keeps_ascii()),
          point(o.decimal == DecimalSeparator::point) {}
    // `numbers`: the first `numbers_read` fields as read_number reads them.
    void add(const Record& r, const FieldNumber* numbers = nullptr, std::size_t numbers_read = 0);

    const std::size_t width;
    const Options& o;
    const std::vector<std::string>& csv_names;
    const TextEncoder& encoder;
    const bool ascii_kept;
    const bool point;
    std::unique_ptr<CellSpool> spool;   // while it holds
    std::vector<ColumnSurvey> columns;  // none when the names are refused already
    std::size_t rows = 0;
    std::size_t dropped = 0;
    std::size_t short_rows = 0;
    int first_short_line = 0;
    std::optional<InputError> width_fault;
    std::optional<InputError> rows_fault;
    std::string scratch;
};

void Survey::add(const Record& r, const FieldNumber* numbers, std::size_t numbers_read) {
    if (rows == o.row_limit) {
        ++dropped;
        return;
    }
    ++rows;
    const std::size_t fields = r.fields.size();
    if (fields > width && !width_fault)
        width_fault = InputError(r.where(width), static_cast<int>(width + 1), "",
                                 std::string("this row has ") + fields_word(fields) + ", " +
                                     first_line_word(o) + " " + std::to_string(width) +
                                     ": quote a value that holds the delimiter " +
                                     delimiter_word(o.delimiter));
    if (fields < width && !o.ragged && !width_fault)
        width_fault =
            InputError(Position{r.start.line, 0}, static_cast<int>(fields + 1), csv_names[fields],
                       "this row has " + fields_word(fields) + ", " + first_line_word(o) + " " +
                           std::to_string(width) +
                           ": give --ragged to read the fields it lacks as missing "
                           "values");
    if (fields < width && o.ragged && short_rows++ == 0) first_short_line = r.start.line;
    if (width_fault || columns.empty()) return;
    if (!o.split && rows > sheet_rows(o.names_row)) {
        if (!rows_fault) rows_fault = too_many_rows(r.start.line, o.names_row);
        return;
    }
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    ColumnSurvey* const column = columns.data();
    const FieldView* const field = r.fields.data();
    if (spool && spool->holding()) {
        spool->begin(r);
        // The numbers as the second pass reads them (bare_number_value, where
        // the decimal is a point), the other fields as texts it finds again.
        for (std::size_t k = 0; k < fields; ++k) {
            const std::string_view text = field[k].text;
            const FieldNumber number = k < numbers_read ? numbers[k] : read_number(text);
            if (!ascii_kept || !column[k].took_bare_number(text, number.decimals))
                column[k].add(r, k, encoder, scratch);
            if (point && number.valued)
                spool->add_number(number.value, k);
            else
                spool->add_text(r, k);
        }
        return;
    }
    for (std::size_t k = 0; k < fields; ++k)
        if (!ascii_kept || !column[k].took_bare_number(field[k].text))
            column[k].add(r, k, encoder, scratch);
}

// A --date-format COL= for this column, which the one for every column leaves alone.
bool named_date_format(const Options& o, const std::string& column) {
    for (const auto& [name, text] : o.date_formats)
        if (name == column) return true;
    return false;
}

}  // namespace

std::string encoding_advice(const EncodingError& e, const Options& o) {
    if (e.invalid_utf8)
        return ": give --input-encoding with the file's encoding (for example CP1252 or "
               "ISO-8859-1)";
    std::string page = o.encoding.value_or(default_encoding);
    if (page.find("//") != std::string::npos) return {};
    return ": give --encoding " + page + "//TRANSLIT to replace what the code page lacks";
}

CsvSurvey survey_records(ByteSource& source, const Options& o, const TextEncoder& encoder) {
    CsvReader reader(source, o.delimiter);
    const Record* first = next_record(reader, 0);
    if (!first) throw InputError(Position{1, 0}, "empty file: no header line");
    check_delimiter(*first, o);
    const std::size_t width = first->fields.size();
    std::vector<std::string> csv_names;
    for (std::size_t k = 0; k < width; ++k)
        csv_names.push_back(o.input_header ? std::string(first->fields[k].text)
                                           : column_letters(k));
    std::vector<std::string> names;
    std::optional<InputError> names_fault;
    try {
        names = column_names(csv_names, *first, encoder, o);
    } catch (const InputError& e) {
        names_fault = e;
    }

    Survey s(width, o, csv_names, encoder);
    if (!names_fault) {
        s.columns.assign(width, ColumnSurvey(o.decimal, o.date_forms(), o.markers()));
        for (const auto& [column, text] : o.date_formats) {
            auto format = std::make_shared<const DateFormat>(text, o.century_pivot);
            for (std::size_t k = 0; k < width; ++k)
                if (column.empty() ? !named_date_format(o, csv_names[k]) : column == csv_names[k])
                    s.columns[k].read_with(format);
        }
    }
    if (!o.dry_run && !names_fault) s.spool = std::make_unique<CellSpool>(width);
    if (!o.input_header) s.add(*first);
    // Standard input may have no end: it is read no further than the rows
    // the worksheet is to hold, and the first beyond them.
    const bool endless = o.input == "-";
    try {
        // On one core a thread of its own only adds the copy of the records
        // for it: they are taken here as read.
        if (cores_available() < 2) {
            while (const Record* r = next_record(reader, width)) {
                s.add(*r);
                if (endless && (s.dropped > 0 || s.rows_fault)) break;
            }
        } else if (s.spool && cores_available() > 2) {
            // Three threads: one splits the records, one reads them as
            // numbers, this one surveys them and keeps their cells.
            RecordsAhead records(reader, width, false);
            BatchesAhead<RecordBatch> numbered([&](RecordBatch& batch) {
                const bool more = records.take_batch(batch);
                batch.read_numbers(read_number);
                return more;
            });
            Record record;
            bool stop = false;
            while (RecordBatch* batch = stop ? nullptr : numbered.next()) {
                for (std::size_t i = 0; i < batch->size(); ++i) {
                    batch->get(i, record);
                    s.add(record, batch->numbers(i), record.fields.size());
                    if (endless && (s.dropped > 0 || s.rows_fault)) {
                        stop = true;
                        break;
                    }
                }
            }
        } else {
            // The reading thread reads the numbers of the first half of the
            // fields too, so that the two threads take about as long.
            const std::size_t ahead = s.spool ? (width + 1) / 2 : 0;
            RecordsAhead records(reader, width, false, s.spool ? read_number : nullptr, ahead);
            while (const Record* r = records.next()) {
                s.add(*r, records.numbers(), ahead);
                if (endless && (s.dropped > 0 || s.rows_fault)) break;
            }
        }
    } catch (InputError& e) {  // of the reader, which knows no names
        if (e.field > 0 && static_cast<std::size_t>(e.field) <= width)
            e.field_name = csv_names[static_cast<std::size_t>(e.field) - 1];
        else
            e.field_name.clear();  // beyond the columns a row's field has no name
        throw;
    }
    if (s.width_fault) throw *s.width_fault;
    if (names_fault) throw *names_fault;
    if (s.rows_fault) throw *s.rows_fault;
    CsvSurvey out;
    out.csv_names = std::move(csv_names);
    out.names = std::move(names);
    out.columns = std::move(s.columns);
    out.rows = s.rows;
    out.dropped = s.dropped;
    out.dropped_counted = !endless;
    out.short_rows = s.short_rows;
    out.first_short_line = s.first_short_line;
    out.spool = std::move(s.spool);
    return out;
}

}  // namespace wk3export
