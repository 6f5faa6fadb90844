#include "tools/wk3export/csv_data_set.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "common/text.h"
#include "tools/wk3export/column_letters.h"
#include "tools/wk3export/column_survey.h"
#include "tools/wk3export/formats.h"

namespace wk3export {
namespace {

std::string name_key(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return common::upper(std::move(name));
}

// The names as the worksheet holds them; `first` is the first record, where
// the names stand or, without a header line, the fields the letters name.
std::vector<std::string> column_names(const std::vector<std::string>& texts, const Record& first,
                                      const TextEncoder& encoder) {
    const Record& header = first;
    if (texts.size() > max_columns)
        throw InputError(header.where(max_columns), "more than " + std::to_string(max_columns) +
                                                        " columns: a worksheet has " +
                                                        std::to_string(max_columns));
    std::vector<std::string> names;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string& text = texts[k];
        std::string name;
        try {
            encoder.encode_into(text, name);
        } catch (const EncodingError& e) {
            throw InputError(header.where_in(k, e.offset), e.what());
        }
        if (name.size() > max_name_bytes)
            throw InputError(header.where(k), "column name '" + text + "' is longer than " +
                                                  std::to_string(max_name_bytes) + " bytes");
        for (const std::string& earlier : names)
            if (name_key(earlier) == name_key(name))
                throw InputError(header.where(k), "column name '" + text + "' appears twice");
        names.push_back(name);
    }
    return names;
}

InputError too_many_rows(Position at, bool header) {
    std::size_t limit = header ? max_rows - 1 : max_rows;
    return InputError(at, "more than " + std::to_string(limit) + " data rows" +
                              (header ? " (the worksheet's " + std::to_string(max_rows) +
                                            " rows less the header row)"
                                      : ": a worksheet has " + std::to_string(max_rows)));
}

const std::string* setting(const Assignments& list, const std::string& column) {
    const std::string* found = nullptr;
    for (const auto& [name, value] : list)
        if (name == column) found = &value;
    return found;
}

void check_settings_name_columns(const Options& o, const std::vector<std::string>& csv_names) {
    for (const Assignments* list : {&o.types, &o.formats})
        for (const auto& [name, value] : *list) {
            bool known = std::find(csv_names.begin(), csv_names.end(), name) != csv_names.end();
            if (!known)
                throw UsageError((list == &o.types ? "--type " : "--format ") + name + "=" + value +
                                 ": no column is named " + name);
        }
}

ColumnType column_type(const ColumnSurvey& survey, const std::string* forced) {
    ColumnType inferred = survey.inference().type();
    if (!forced) return inferred;
    if (*forced == "C") return ColumnType::character;
    if (inferred != ColumnType::character) return inferred;
    if (const auto& v = survey.not_a_number())
        throw InputError(v->at, "'" + v->text + "' is not a number (--type N)");
    return ColumnType::numeric;
}

DisplayFormat column_format(ColumnType type, const std::string& name, const std::string* word) {
    if (!word) return default_format(type);
    DisplayFormat f = *lookup_format(*word);
    bool fits =
        type == ColumnType::character || type == ColumnType::numeric ? true : f.values == type;
    if (!fits)
        throw UsageError("--format " + name + "=" + *word + ": the column holds " +
                         type_word(type) + "s, give it a " + type_word(type) + " format");
    return f;
}

// What the worksheet refuses of a column's values, now that its type is known.
void check_values(ColumnType type, const ColumnSurvey& survey) {
    if (type == ColumnType::character && survey.unconvertible()) throw *survey.unconvertible();
    if (type == ColumnType::date && survey.date_outside())
        throw InputError(survey.date_outside()->at, "date '" + survey.date_outside()->text +
                                                        "' outside 1900-01-01 to 2099-12-31");
    if (type == ColumnType::datetime && survey.datetime_outside())
        throw InputError(
            survey.datetime_outside()->at,
            "datetime '" + survey.datetime_outside()->text + "' outside 1900-01-01 to 2099-12-31");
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
    col.length = static_cast<std::int16_t>(type == ColumnType::character ? width : 8);
    return col;
}

// The data rows, each checked against the first record's width and the
// worksheet's rows; the first fault of each kind is kept, for the faults of
// the file as a whole come before those of its values.
struct Survey {
    Survey(std::size_t width, bool names_row, const TextEncoder& encoder)
        : width(width), names_row(names_row), encoder(encoder) {}
    void add(const Record& r);

    const std::size_t width;
    const bool names_row;
    const TextEncoder& encoder;
    std::vector<ColumnSurvey> columns;  // none when the names are refused already
    std::size_t rows = 0;
    std::optional<InputError> width_fault;
    std::optional<InputError> rows_fault;
    std::string scratch;
};

void Survey::add(const Record& r) {
    ++rows;
    const std::size_t fields = r.fields.size();
    if (fields != width && !width_fault) {
        Position at = fields > width ? r.where(width) : r.start;
        width_fault = InputError(at, "this row has " + std::to_string(fields) +
                                         " fields, the header has " + std::to_string(width));
    }
    if (width_fault || columns.empty()) return;
    if (rows > (names_row ? max_rows - 1 : max_rows)) {
        if (!rows_fault) rows_fault = too_many_rows(r.where(0), names_row);
        return;
    }
    for (std::size_t k = 0; k < width; ++k) columns[k].add(r, k, encoder, scratch);
}

}  // namespace

CsvPlan survey_csv(ByteSource& source, const Options& o, const TextEncoder& encoder) {
    CsvReader reader(source, o.delimiter);
    const Record* first = reader.next();
    if (!first) throw InputError(Position{}, "empty file: no header line");
    const std::size_t width = first->fields.size();
    std::vector<std::string> csv_names;
    for (std::size_t k = 0; k < width; ++k)
        csv_names.push_back(o.input_header ? std::string(first->fields[k].text)
                                           : column_letters(k));
    std::vector<std::string> names;
    std::optional<InputError> names_fault;
    try {
        names = column_names(csv_names, *first, encoder);
    } catch (const InputError& e) {
        names_fault = e;
    }

    Survey s(width, o.names_row, encoder);
    if (!names_fault) s.columns.resize(width);
    if (!o.input_header) s.add(*first);
    while (const Record* r = reader.next()) s.add(*r);
    if (s.width_fault) throw *s.width_fault;
    if (names_fault) throw *names_fault;
    if (s.rows_fault) throw *s.rows_fault;
    check_settings_name_columns(o, csv_names);

    CsvPlan plan;
    plan.rows = s.rows;
    DataSet& ds = plan.data_set;
    ds.header = o.names_row;
    ds.rows_expected = o.count ? static_cast<std::int32_t>(s.rows) : -1;
    ds.filerefs = o.filerefs;
    if (!o.na) ds.options.emplace_back("SS_MISS", "NULLS");
    ds.options.insert(ds.options.end(), o.host_options.begin(), o.host_options.end());
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnSurvey& survey = s.columns[c];
        ColumnType type = column_type(survey, setting(o.types, csv_names[c]));
        DisplayFormat format = column_format(type, csv_names[c], setting(o.formats, csv_names[c]));
        check_values(type, survey);
        if (type != ColumnType::character && calendar_type(format.values)) ++plan.calendar_columns;
        std::size_t label_width = std::max<std::size_t>(1, survey.label_bytes());
        ds.columns.push_back(column_of(type, format, names[c], label_width));
        plan.columns.push_back(ColumnPlan{type, label_width});
    }
    return plan;
}

CsvRows::CsvRows(ByteSource& source, const CsvPlan& plan, const Options& o,
                 const TextEncoder& encoder, WarningSink warn)
    : reader_((source.rewind(), source), o.delimiter),
      converter_(plan.columns, encoder, std::move(warn)),
      rows_left_(plan.rows) {
    if (o.input_header && !reader_.next()) throw InputError("the file changed while it was read");
}

bool CsvRows::next(std::vector<standin::Value>& row) {
    if (rows_left_ == 0) return false;
    const Record* r = reader_.next();
    if (!r) throw InputError("the file changed while it was read: it has fewer rows");
    converter_.convert(*r, row);
    --rows_left_;
    return true;
}

}  // namespace wk3export
