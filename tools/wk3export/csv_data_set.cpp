/*
 * Surveys a CSV file in one pass to plan its worksheet, then reads it again to deliver the rows.
 * survey_csv takes names from the first record, feeds the data rows to a Survey that gathers facts
 * on each column, and turns those facts and the command line's settings into types, formats,
 * widths, warnings and reported decisions. CsvRows rewinds the same source and converts the
 * planned number of rows on other threads, handing them over in batches. The plan must therefore
 * come first, and the source must not change between the passes.
 */
#include "tools/wk3export/csv_data_set.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "tools/wk3export/column_letters.h"
#include "tools/wk3export/column_summary.h"
#include "tools/wk3export/column_survey.h"
#include "tools/wk3export/formats.h"
#include "tools/wk3export/name_check.h"
#include "tools/wk3export/records_ahead.h"

namespace wk3export {
namespace {

// What to do about a value the encoder refuses, said after what it is.
std::string encoding_advice(const EncodingError& e, const Options& o) {
    // Invalid UTF-8 means the input was read in the wrong encoding; other refusals concern
    // characters the output code page lacks.
    if (e.invalid_utf8)
        return ": give --input-encoding with the file's encoding (for example CP1252 or "
               "ISO-8859-1)";
    std::string page = o.encoding.value_or(default_encoding);
    // A page that already carries a "//" suffix gets no advice, since a second suffix could not be
    // added to it.
    if (page.find("//") != std::string::npos) return {};
    return ": give --encoding " + page + "//TRANSLIT to replace what the code page lacks";
}

// The names as the worksheet holds them; `first` is the first record, where
// the names stand or, without a header line, the fields the letters name.
std::vector<std::string> column_names(const std::vector<std::string>& texts, const Record& first,
                                      const TextEncoder& encoder, const Options& o) {
    const Record& header = first;
    // Column numbers in messages count from 1, while k counts from 0.
    auto fault = [&](std::size_t k, Position at, const std::string& what) {
        return InputError(at, static_cast<int>(k + 1), texts[k], what);
    };
    // The width is tested before any name, so the fault points at the first column too many;
    // texts[max_columns] exists because the size is greater.
    if (texts.size() > max_columns)
        throw fault(max_columns, header.where(max_columns),
                    "more than " + std::to_string(max_columns) + " columns: a worksheet has " +
                        std::to_string(max_columns));
    std::vector<std::string> names;
    // Passed to column_name_problem with every name, so the names must be checked in column order
    // for a clash to be blamed on the later one.
    std::vector<std::string> keys;  // of the names so far, for comparing
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string& text = texts[k];
        std::string name;
        try {
            encoder.encode_into(text, name);
        } catch (const EncodingError& e) {
            // The encoder's offset places the fault at the offending character inside the field,
            // not at the field's start.
            throw fault(k, header.where_in(k, e.offset), e.what() + encoding_advice(e, o));
        }
        // The encoded name is what gets checked, since that is what the worksheet will hold.
        std::string problem = column_name_problem(name, keys);
        if (!problem.empty()) throw fault(k, header.where(k), problem);
        names.push_back(name);
    }
    return names;
}

// The limit quoted depends on names_row, because a row of names takes one of the worksheet's rows.
// Column 0 in the position stands for the line as a whole.
InputError too_many_rows(int line, bool names_row) {
    const Position at{line, 0};
    return InputError(at, "more than " + std::to_string(sheet_rows(names_row)) + " data rows" +
                              (names_row ? " (the worksheet's " + std::to_string(max_rows) +
                                               " rows less the names row)"
                                         : ": a worksheet has " + std::to_string(max_rows)) +
                              "; --split writes them as several files, --max-rows N keeps the "
                              "first N");
}

// The last assignment for a column wins: with A=N followed by A=C, the result points to "C". Null
// means that the command line says nothing of the column. The pointer leads into the list, which
// must outlive it.
const std::string* setting(const Assignments& list, const std::string& column) {
    const std::string* found = nullptr;
    for (const auto& [name, value] : list)
        if (name == column) found = &value;
    return found;
}

// Refuses a setting for a column the file does not have, so that a misspelt name is not silently
// ignored. An empty name is accepted for date formats alone, where it means the format offered to
// every column without one of its own.
void check_settings_name_columns(const Options& o, const std::vector<std::string>& csv_names) {
    for (const Assignments* list : {&o.types, &o.formats, &o.date_formats})
        for (const auto& [name, value] : *list) {
            bool known = std::find(csv_names.begin(), csv_names.end(), name) != csv_names.end();
            if (!known && !(list == &o.date_formats && name.empty()))
                throw UsageError((list == &o.types     ? "--type "
                                  : list == &o.formats ? "--format "
                                                       : "--date-format ") +
                                 name + "=" + value + ": no column is named " + name);
        }
}

// A column, its survey, and what the command line says of it.
struct ColumnFacts {
    // Counted from 0; fault() adds 1 for its message. The references and pointers here lead into
    // the names, surveys and options of the caller, so the facts must not outlive them.
    std::size_t k;
    const std::string& name;  // as the CSV has it
    const ColumnSurvey& survey;
    const std::string* forced_type;
    const std::string* format_word;
    bool date_format_named;  // --date-format COL=, not the one for every column

    InputError fault(const FirstValue& v, const std::string& what) const {
        return InputError(v.at, static_cast<int>(k + 1), name, what);
    }
    std::string keep_as_text() const {
        return "give --type " + name + "=C to keep the column as text";
    }
};

// A column whose values all have a calendar type's form, but not all exist.
void check_almost(const ColumnFacts& c) {
    // Called when a column was inferred as text without being forced. Stopping here keeps one
    // impossible date from quietly turning a whole column of dates into labels.
    const ColumnInference& inference = c.survey.inference();
    struct Kind {
        ColumnType type;
        const std::optional<FirstValue>& first;
        const char* word;
    };
    const Kind kinds[] = {{ColumnType::date, c.survey.impossible_date(), "date"},
                          {ColumnType::datetime, c.survey.impossible_datetime(), "datetime"}};
    // Both conditions are needed: the other values must point to the type, and there must be a
    // first impossible value to show.
    for (const Kind& kind : kinds)
        if (inference.almost(kind.type) && kind.first)
            throw c.fault(*kind.first, "'" + kind.first->text + "' is no real " + kind.word +
                                           ", though the column's other values are " + kind.word +
                                           "s: correct it, or " + c.keep_as_text());
}

// Empty unless the text would read as a number with a decimal comma and that option is not already
// on, so the advice is given just where it would help.
std::string decimal_comma_advice(std::string_view text, const Options& o) {
    if (o.decimal == DecimalSeparator::comma ||
        !parse_written_number(text, DecimalSeparator::comma))
        return {};
    return ": give --decimal-comma if it has a decimal comma";
}

// The type a --date-format gives the column, if it applies.
std::optional<ColumnType> formatted_type(const ColumnFacts& c) {
    // No result means that the format does not decide the type, and survey_csv then falls back to
    // column_type.
    const ColumnSurvey& survey = c.survey;
    const auto& format = survey.date_format();
    if (!format) return std::nullopt;
    // A format meant for every column is only an offer. It applies if at least one value matches,
    // none fails and no type is forced; otherwise the column is inferred as usual, without an
    // error.
    if (!c.date_format_named)
        return survey.format_matches() > 0 && !survey.format_mismatch() && !c.forced_type
                   ? std::optional<ColumnType>(format->type())
                   : std::nullopt;
    // From here the format names this very column, so a conflict is an error where the general
    // format would just have been passed over.
    if (c.forced_type)
        throw UsageError("--date-format " + c.name + "=" + format->text() + ": --type " + c.name +
                         "=" + *c.forced_type + " says otherwise: give one of them");
    if (const auto& v = survey.format_mismatch())
        throw c.fault(*v, "'" + v->text + "' does not match --date-format " + c.name + "=" +
                              format->text() + ": correct it, or change the format");
    // Reached without a mismatch, so a named column that has no values at all still takes the
    // format's type.
    return format->type();
}

// Settles the type when no date format did. A forced type is either C, which is always granted, or
// N, which must agree with what the survey found.
ColumnType column_type(const ColumnFacts& c, const Options& o) {
    ColumnType inferred = c.survey.inference().type();
    if (!c.forced_type) {
        // With a forced type this check is skipped, so --type with C is the way past an impossible
        // date, as its message says.
        if (inferred == ColumnType::character) check_almost(c);
        return inferred;
    }
    if (*c.forced_type == "C") return ColumnType::character;
    // Past the test for C the forced type is N, hence the fixed "=N" in the message.
    if (calendar_type(inferred))
        throw UsageError("--type " + c.name + "=N: the column holds " + type_word(inferred) +
                         "s, which the worksheet stores as serial numbers already: leave it out, "
                         "or give --type " +
                         c.name + "=C to keep them as text");
    // The column is already numeric here, so --type N just confirms it.
    if (inferred != ColumnType::character) return inferred;
    // The column was inferred as text. The first value that is no number refuses the request; if
    // there is none, the values were kept as text for another reason and can be read as numbers.
    if (const auto& v = c.survey.not_a_number())
        throw c.fault(*v, "'" + v->text + "' is not a number, which --type " + c.name + "=N wants" +
                              decimal_comma_advice(v->text, o));
    return ColumnType::numeric;
}

// A format on labels would change nothing the worksheet shows.
UsageError text_format(const ColumnFacts& c, const std::string& word) {
    const ColumnSurvey& survey = c.survey;
    // Stays empty when neither a forced type nor a single value explains why the column is text.
    std::string why;
    if (c.forced_type)
        why = " (--type " + c.name + "=C)";
    else if (survey.made_text())
        why = " (because of '" + shown_value(survey.made_text()->text) + "' on line " +
              std::to_string(survey.made_text()->at.line) + ")";
    // The advice runs from the most specific to the least: a date order that would read the
    // values, then --type N if none of them fails as a number, then dropping the format. A column
    // forced to text gets the last one, since the user asked for text.
    std::string works;
    if (!c.forced_type && survey.inference().dates_in(DateOrder::dmy))
        works = "give --date-order DMY to read its dates";
    else if (!c.forced_type && survey.inference().dates_in(DateOrder::mdy))
        works = "give --date-order MDY to read its dates";
    else if (!c.forced_type && !survey.not_a_number() && survey.inference().any_value())
        works = "give --type " + c.name + "=N to read its numbers";
    else
        works = "leave it out";
    return UsageError("--format " + c.name + "=" + word + ": the column is text" + why +
                      ", and a format applies to numbers, dates and times: " + works);
}

// Without a format word, the style and decimals seen in the file are used, but only if the values
// were also inferred as numeric. A text column forced to N has no such style to rely on and gets
// the default format of its type.
DisplayFormat column_format(ColumnType type, const ColumnFacts& c) {
    const std::string* word = c.format_word;
    if (!word) {
        const ColumnInference& inference = c.survey.inference();
        if (type == ColumnType::numeric && inference.type() == ColumnType::numeric)
            return written_format(inference.number_style(), inference.decimals());
        return default_format(type);
    }
    // The word must be one that lookup_format knows, as its result is used without a test.
    DisplayFormat f = *lookup_format(*word);
    if (type == ColumnType::character) throw text_format(c, *word);
    // A numeric column accepts a format of any kind, even a date format that shows its numbers as
    // dates. Dates, times and datetimes need a format for exactly their own type.
    bool fits = type == ColumnType::numeric ? true : f.values == type;
    if (!fits)
        throw UsageError("--format " + c.name + "=" + *word + ": the column holds " +
                         type_word(type) + "s, give it a " + type_word(type) + " format");
    return f;
}

// What the worksheet refuses of a column's values, now that its type is known.
void check_values(ColumnType type, const ColumnFacts& c, const Options& o, bool formatted) {
    // Runs after the type is settled, because the same value can be refused in one type and
    // accepted in another: a date outside the range is a fault in a date column but an ordinary
    // label in a text one.
    const ColumnSurvey& survey = c.survey;
    if (formatted && survey.format_outside())
        throw c.fault(*survey.format_outside(),
                      std::string(type_word(type)) + " '" + survey.format_outside()->text +
                          "' outside 1900-01-01 to 2099-12-31: " + c.keep_as_text());
    // A column read with a date format has been judged by that format's own range check, so the
    // checks for inferred types do not apply.
    if (formatted) return;
    // Text the code page cannot hold matters for labels alone, as other columns store numbers.
    if (type == ColumnType::character && survey.unconvertible())
        throw c.fault(*survey.unconvertible_value(),
                      survey.unconvertible()->what() + encoding_advice(*survey.unconvertible(), o));
    if (type == ColumnType::date && survey.date_outside())
        throw c.fault(*survey.date_outside(),
                      "date '" + survey.date_outside()->text +
                          "' outside 1900-01-01 to 2099-12-31: " + c.keep_as_text());
    if (type == ColumnType::datetime && survey.datetime_outside())
        throw c.fault(*survey.datetime_outside(),
                      "datetime '" + survey.datetime_outside()->text +
                          "' outside 1900-01-01 to 2099-12-31: " + c.keep_as_text());
}

// Records what was decided and why, for reporting. It changes nothing in the plan, and expects the
// type and width in their final form.
ColumnDecision decision(const ColumnFacts& c, ColumnType type, std::size_t width,
                        const Options& o) {
    const ColumnInference& inference = c.survey.inference();
    ColumnDecision d;
    d.field = static_cast<int>(c.k + 1);
    d.name = c.name;
    d.type = type;
    d.width = width;
    d.decimal = o.decimal;
    // The style seen in the file is reported only when neither --type nor --format overrode it.
    bool inferred = !c.forced_type && !c.format_word;
    if (type == ColumnType::numeric && inference.type() == ColumnType::numeric && inferred)
        d.style = inference.number_style();
    if (calendar_type(type) && inference.two_digit_years())
        d.two_digit_years_from = o.century_pivot;
    const ColumnSurvey& survey = c.survey;
    // In a text column a marker is ordinary text unless the markers are set to count there too.
    // With 3 empty fields and 2 markers, a numeric column reports 5 missing values and a plain
    // text column 3.
    const bool markers_count = type != ColumnType::character || o.markers().in_text();
    d.missing = survey.empty_fields() + (markers_count ? survey.marker_fields() : 0);
    // Markers are numbered from 1 and marker m has bit m - 1, so marker 3 is tested with the mask
    // 4. The loop stops at 64, where the shift would run past a 64-bit mask.
    for (std::size_t m = 1; markers_count && m <= o.markers().size() && m <= 64; ++m)
        if (survey.markers_met() & (MarkersMet{1} << (m - 1)))
            d.markers.push_back(o.markers().marker(static_cast<int>(m)));
    // A reason is given only for text that was inferred; under --type C the user's choice is the
    // reason.
    if (type == ColumnType::character && !c.forced_type && c.survey.made_text()) {
        d.made_text =
            ColumnDecision::Value{c.survey.made_text()->at.line, c.survey.made_text()->text};
        // The other date order is suggested only if it is not the one already in use and would
        // read the column as dates.
        d.dates_dmy = o.date_order != DateOrder::dmy && inference.dates_in(DateOrder::dmy);
        d.dates_mdy = o.date_order != DateOrder::mdy && inference.dates_in(DateOrder::mdy);
    }
    return d;
}

standin::Column column_of(ColumnType type, const DisplayFormat& format, const std::string& name,
                          std::size_t width) {
    standin::Column col;
    col.name = name;
    col.format = format.name;
    col.format_type = format.format_type;
    col.decimals = format.decimals;
    col.special = format.special;
    col.type = type == ColumnType::character ? 'C' : 'N';
    // Dates and times are stored as numbers, so they too have type N and 8 bytes; the width passed
    // in counts for labels alone.
    col.length = static_cast<std::int16_t>(type == ColumnType::character ? width : 8);
    return col;
}

const char* first_line_word(const Options& o) {
    return o.input_header ? "the header" : "the first line";
}

std::string fields_word(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

std::string delimiter_word(char delimiter) {
    // Spelled out, because a tab between quotes would be invisible in a message.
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
    // An explicit -d is taken at its word, even when it gives a single column.
    if (o.delimiter_given || first.fields.size() != 1) return;
    const std::string_view text = first.fields[0].text;
    // A semicolon takes precedence when the line holds both.
    const char* holding = text.find(';') != std::string_view::npos    ? "';'"
                          : text.find('\t') != std::string_view::npos ? "a tab"
                                                                      : nullptr;
    if (!holding) return;
    // The text for a semicolon starts with a quote and the one for a tab does not, which tells the
    // two apart.
    std::string option = holding[0] == '\'' ? "-d ';'" : "-d tab";
    throw InputError(first.where(0), 1, std::string(text),
                     std::string(first_line_word(o)) + " is one field holding " + holding +
                         ": give " + option + " if that is the delimiter, or -d , for one column");
}

// The data rows, each checked against the first record's width and the
// worksheet's rows; the first fault of each kind is kept, for the faults of
// the file as a whole come before those of its values.
struct Survey {
    // The options, names and encoder are held by reference and must outlive the survey. `columns`
    // starts empty and is filled by survey_csv once the names are accepted.
    Survey(std::size_t width, const Options& o, const std::vector<std::string>& csv_names,
           const TextEncoder& encoder)
        : width(width),
          o(o),
          csv_names(csv_names),
          encoder(encoder),
          ascii_kept(encoder.keeps_ascii()) {}
    void add(const Record& r);

    const std::size_t width;
    const Options& o;
    const std::vector<std::string>& csv_names;
    const TextEncoder& encoder;
    const bool ascii_kept;
    std::vector<ColumnSurvey> columns;  // none when the names are refused already
    std::size_t rows = 0;
    std::size_t dropped = 0;
    std::size_t short_rows = 0;
    int first_short_line = 0;
    std::optional<InputError> width_fault;
    std::optional<InputError> rows_fault;
    // One buffer lent to every column's add, so that encoding a value need not allocate each time.
    std::string scratch;
};

// Takes one data row. The steps go from the row limit to the width, the worksheet's size and then
// the values, and a row stopped at one step does not reach the next.
void Survey::add(const Record& r) {
    // Rows past --max-rows are counted and nothing more, so a fault in them does not stop the
    // export.
    if (rows == o.max_rows) {
        ++dropped;
        return;
    }
    // Counted before the checks, so the limit test below includes this row.
    ++rows;
    const std::size_t fields = r.fields.size();
    // Only the first width fault is kept. `width` as an index is the first field too many, and
    // width + 1 its number in the message.
    if (fields > width && !width_fault)
        width_fault = InputError(r.where(width), static_cast<int>(width + 1), "",
                                 std::string("this row has ") + fields_word(fields) + ", " +
                                     first_line_word(o) + " " + std::to_string(width) +
                                     ": quote a value that holds the delimiter " +
                                     delimiter_word(o.delimiter));
    // The fault names the first field the row lacks: with 5 columns and a row of 3 fields, that is
    // field 4, csv_names[3].
    if (fields < width && !o.ragged && !width_fault)
        width_fault =
            InputError(Position{r.start.line, 0}, static_cast<int>(fields + 1), csv_names[fields],
                       "this row has " + fields_word(fields) + ", " + first_line_word(o) + " " +
                           std::to_string(width) +
                           ": give --ragged to read the fields it lacks as missing "
                           "values");
    // The count goes up only for short rows under --ragged, and the line is noted while the count
    // was still 0.
    if (fields < width && o.ragged && short_rows++ == 0) first_short_line = r.start.line;
    // After a width fault, or with the names refused, the export is bound to fail and the values
    // are no longer surveyed. Reading goes on, as a width fault further down takes precedence over
    // a names fault.
    if (width_fault || columns.empty()) return;
    // With --split the rows may fill several worksheets, so one worksheet's limit does not apply.
    if (!o.split && rows > sheet_rows(o.names_row)) {
        if (!rows_fault) rows_fault = too_many_rows(r.start.line, o.names_row);
        return;
    }
    // Held apart, as the stores into a column's survey might otherwise be
    // taken to change the vectors' own fields, which would then be read again.
    ColumnSurvey* const column = columns.data();
    const FieldView* const field = r.fields.data();
    // took_bare_number deals with a plain number by itself and returns true; other text goes
    // through the full add. The short cut needs an encoding that keeps ASCII. Fields a short row
    // lacks are not surveyed here.
    for (std::size_t k = 0; k < fields; ++k)
        if (!ascii_kept || !column[k].took_bare_number(field[k].text))
            column[k].add(r, k, encoder, scratch);
}

}  // namespace

// Faults are gathered while reading and thrown in a fixed order afterwards, so the one reported
// does not depend on which was met first.
CsvPlan survey_csv(ByteSource& source, const Options& o, const TextEncoder& encoder) {
    CsvReader reader(source, o.delimiter);
    // The first record belongs to the reader, so its uses, down to its own survey as data, come
    // before any further record is read.
    const Record* first = next_record(reader, 0);
    if (!first) throw InputError(Position{1, 0}, "empty file: no header line");
    check_delimiter(*first, o);
    const std::size_t width = first->fields.size();
    std::vector<std::string> csv_names;
    // Copied into strings of their own, as the names are needed long after the reader has moved
    // on.
    for (std::size_t k = 0; k < width; ++k)
        csv_names.push_back(o.input_header ? std::string(first->fields[k].text)
                                           : column_letters(k));
    std::vector<std::string> names;
    std::optional<InputError> names_fault;
    try {
        names = column_names(csv_names, *first, encoder, o);
    } catch (const InputError& e) {
        // Kept for later, because a row of the wrong width is the more basic fault and is thrown
        // first.
        names_fault = e;
    }

    Survey s(width, o, csv_names, encoder);
    if (!names_fault) {
        // Left empty after a names fault, which tells Survey::add to check the rows' widths but
        // not their values.
        s.columns.assign(width, ColumnSurvey(o.decimal, o.date_forms(), o.markers()));
        for (const auto& [column, text] : o.date_formats) {
            // One format object is shared by the surveys and the plan's columns that use it.
            auto format = std::make_shared<const DateFormat>(text, o.century_pivot);
            // A format without a column name goes to the columns that have none of their own; a
            // named one goes to the columns with that name.
            for (std::size_t k = 0; k < width; ++k)
                if (column.empty() ? !setting(o.date_formats, csv_names[k])
                                   : column == csv_names[k])
                    s.columns[k].read_with(format);
        }
    }
    // Without a header line the first record is data as well, and must be surveyed before the rows
    // after it.
    if (!o.input_header) s.add(*first);
    // Standard input may have no end: it is read no further than the rows
    // the worksheet is to hold, and the first beyond them.
    const bool endless = o.input == "-";
    try {
        RecordsAhead records(reader, width, false);
        while (const Record* r = records.next()) {
            s.add(*r);
            // Stopping at the first dropped row or the first beyond the worksheet is enough to
            // know that there are more.
            if (endless && (s.dropped > 0 || s.rows_fault)) break;
        }
    } catch (InputError& e) {  // of the reader, which knows no names
        // The reader numbers fields from 1, hence the 1 taken off for the index.
        if (e.field > 0 && static_cast<std::size_t>(e.field) <= width)
            e.field_name = csv_names[static_cast<std::size_t>(e.field) - 1];
        else
            e.field_name.clear();  // beyond the columns a row's field has no name
        throw;
    }
    // Width, then names, then the number of rows. The names fault must be thrown before the loop
    // over the columns below, since it left s.columns empty.
    if (s.width_fault) throw *s.width_fault;
    if (names_fault) throw *names_fault;
    if (s.rows_fault) throw *s.rows_fault;
    // A wrong width often means a wrong delimiter, and then the names are wrong too; so unknown
    // names in settings are reported only once the file itself has passed.
    check_settings_name_columns(o, csv_names);

    CsvPlan plan;
    plan.rows = s.rows;
    plan.dropped = s.dropped;
    // Reading from standard input stops at the first dropped row, so the number is then no full
    // count.
    plan.dropped_counted = !endless;
    if (s.short_rows > 0)
        plan.warnings.push_back("warning: " + std::to_string(s.short_rows) +
                                (s.short_rows == 1 ? " short row" : " short rows") +
                                " padded with missing values (the first on line " +
                                std::to_string(s.first_short_line) + ")");
    DataSet& ds = plan.data_set;
    ds.header = o.names_row;
    // -1 stands for a row count that was not asked for.
    ds.rows_expected = o.count ? static_cast<std::int32_t>(s.rows) : -1;
    ds.filerefs = o.filerefs;
    // Placed ahead of the user's own host options, which keep their order after it.
    if (!o.na) ds.options.emplace_back("SS_MISS", "NULLS");
    ds.options.insert(ds.options.end(), o.host_options.begin(), o.host_options.end());
    // Columns are settled from left to right, so the leftmost column with a fault is the one
    // reported.
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnFacts facts{c,
                                csv_names[c],
                                s.columns[c],
                                setting(o.types, csv_names[c]),
                                setting(o.formats, csv_names[c]),
                                setting(o.date_formats, csv_names[c]) != nullptr};
        const std::optional<ColumnType> formatted_as = formatted_type(facts);
        const bool formatted = formatted_as.has_value();
        // A date format that applies decides the type by itself, and --type and inference are not
        // consulted.
        ColumnType type = formatted ? *formatted_as : column_type(facts, o);
        // Only numeric columns are warned about, as the same digits kept as a label lose nothing.
        if (type == ColumnType::numeric && s.columns[c].inexact_integers() > 0) {
            const long n = s.columns[c].inexact_integers();
            plan.warnings.push_back("warning: column " + std::to_string(c + 1) + " (" +
                                    csv_names[c] + "): " + std::to_string(n) +
                                    (n == 1 ? " integer" : " integers") +
                                    " of more digits than a number holds exactly, rounded "
                                    "(--type " +
                                    csv_names[c] + "=N)");
        }
        // The format comes before the values, so a format that does not suit the type is reported
        // ahead of a value out of range.
        DisplayFormat format = column_format(type, facts);
        check_values(type, facts, o, formatted);
        // The format is what counts, so a numeric column shown with a date format is included and
        // a text column is not.
        if (type != ColumnType::character && calendar_type(format.values)) ++plan.calendar_columns;
        // At least 1 even for a column without text, because an empty label is written as a NUL in
        // its first byte.
        std::size_t label_width = std::max<std::size_t>(1, s.columns[c].label_bytes());
        // The names row stands in the same columns as the labels, so the width must hold the name
        // as well as the longest value.
        if (o.names_row) label_width = std::max(label_width, names[c].size());
        ds.columns.push_back(column_of(type, format, names[c], label_width));
        plan.columns.push_back(ColumnPlan{type, label_width, csv_names[c],
                                          formatted ? s.columns[c].date_format() : nullptr});
        // Takes the length from the finished column, which is 8 for numbers and the label width
        // for text.
        plan.decisions.push_back(decision(facts, type, ds.columns.back().length, o));
        plan.decisions.back().format = format_word(format);
        if (formatted) plan.decisions.back().date_format = s.columns[c].date_format()->text();
    }
    return plan;
}

namespace {

// Rows enough for a handover to be cheap beside them, few enough for the
// batches in flight to stay in the cores' caches however wide the labels.
std::size_t rows_per_batch(const CsvPlan& plan) {
    // Starts at 1, so the division below holds even for a plan without columns.
    std::size_t row_bytes = 1;
    for (const ColumnPlan& c : plan.columns)
        row_bytes += c.type == ColumnType::character ? 32 + c.width : 16;
    // About 64 KiB a batch, within 1 to 512 rows. Ten numeric columns give 161 bytes a row and 407
    // rows; two give 33 bytes and would allow 1985, cut to 512. A row wider than 64 KiB still
    // makes a batch of one.
    return std::clamp<std::size_t>((64u << 10) / row_bytes, 1, 512);
}

}  // namespace

CsvRows::CsvRows(ByteSource& source, const CsvPlan& plan, const Options& o,
                 const TextEncoder& encoder, WarningSink warn)
    : source_(source),
      reader_((source.rewind(), source), o.delimiter),
      converter_(plan.columns, ValueForms{o.decimal, o.date_forms(), &o.markers()}, encoder,
                 [this](const InputError& w) {
                     // Runs on the converting thread, so the warning is stored in the batch, not
                     // said. The row being converted has not been added yet, so rows.size() is its
                     // index.
                     filling_->warnings.emplace_back(filling_->rows.size(), w);
                 }),
      rows_left_(plan.rows),
      rows_per_batch_(rows_per_batch(plan)),
      warn_(std::move(warn)) {
    // The header was there in the first pass, so its absence now means that the file changed.
    if (o.input_header && !next_record(reader_, 0))
        throw InputError("the file changed while it was read");
    // Three threads: reading records, converting them, and this one
    // driving the engine.
    records_.emplace(reader_, plan.columns.size(), !o.input_header);
    // Comes last, as fill may run on its own thread at once and uses the members set up before it.
    ahead_.emplace([this](Batch& batch) { return fill(batch); });
}

// Fills one batch on the converting thread. A batch may be reused, so rows and warnings from its
// earlier use are cleared first.
bool CsvRows::fill(Batch& batch) {
    batch.rows.clear();
    batch.warnings.clear();
    // Set before any conversion, because the warning callback writes through it.
    filling_ = &batch;
    // The batch ends when full or when the planned rows run out. Rows beyond the plan, such as
    // those dropped by --max-rows, are left unread.
    while (batch.rows.size() < rows_per_batch_ && rows_left_ > 0) {
        const Record* r = records_->next();
        if (!r) throw InputError("the file changed while it was read: it has fewer rows");
        // row_ is reused from record to record, and its values are packed into the batch before
        // the next conversion overwrites them.
        converter_.convert(*r, row_);
        batch.rows.add(row_);
        --rows_left_;
    }
    // False marks this batch as the last, even if it is only partly full or empty.
    return rows_left_ > 0;
}

// Hands out the current batch row by row and fetches another when it is used up. The loop also
// passes over an empty batch, as a plan of no rows gives.
bool CsvRows::next(std::vector<standin::Value>& row) {
    for (;;) {
        if (batch_) {
            // A row's warnings are said before it goes, as it is converted.
            auto& warnings = batch_->warnings;
            // A warning stored with index 2 is said once at_ is 2, just before the third row is
            // handed out.
            while (warned_ < warnings.size() && warnings[warned_].first <= at_)
                warn_(warnings[warned_++].second);
            if (at_ < batch_->rows.size()) {
                batch_->rows.unpack(at_++, row);
                return true;
            }
        }
        // Calls after the end stop here, since ahead_ has been reset and must not be asked again.
        if (ended_) return false;
        batch_ = ahead_->next();
        // Both positions belong to the batch just fetched, so they start again together.
        at_ = 0;
        warned_ = 0;
        if (!batch_) {
            // Whatever the threads still read is theirs until they stop.
            ahead_.reset();
            // Only after ahead_ is gone, because the converting thread may still be waiting for a
            // record from here.
            records_.reset();
            // Set before the check, so that if the check throws, a later call returns false
            // without touching the stopped threads.
            ended_ = true;
            // Made once, after the last row, so a change to the file is reported even if every row
            // could be converted.
            source_.check_unchanged();
            return false;
        }
    }
}

}  // namespace wk3export
