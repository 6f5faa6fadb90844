#include "tools/wk3export/csv_data_set.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "tools/wk3export/calendar.h"
#include "tools/wk3export/column_inference.h"
#include "tools/wk3export/column_letters.h"
#include "tools/wk3export/formats.h"
#include "tools/wk3export/value_syntax.h"

namespace wk3export {
namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

std::string converted(const TextEncoder& encoder, const Field& field) {
    try {
        return encoder.encode(field.text);
    } catch (const EncodingError& e) {
        throw InputError(position_in_field(field, e.offset), e.what());
    }
}

std::string name_key(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::vector<std::string> column_names(const CsvRow& header, const TextEncoder& encoder) {
    if (header.size() > max_columns)
        throw InputError(header[max_columns].start, "more than " + std::to_string(max_columns) +
                                                        " columns: a worksheet has " +
                                                        std::to_string(max_columns));
    std::vector<std::string> names;
    for (const Field& f : header) {
        std::string name = converted(encoder, f);
        if (name.size() > max_name_bytes)
            throw InputError(f.start, "column name '" + f.text + "' is longer than " +
                                          std::to_string(max_name_bytes) + " bytes");
        for (const std::string& earlier : names)
            if (name_key(earlier) == name_key(name))
                throw InputError(f.start, "column name '" + f.text + "' appears twice");
        names.push_back(name);
    }
    return names;
}

void check_row_count(const std::vector<CsvRow>& records, bool header) {
    std::size_t limit = header ? max_rows - 1 : max_rows;
    if (records.size() - 1 <= limit) return;
    throw InputError(
        records[limit + 1][0].start,
        "more than " + std::to_string(limit) + " data rows" +
            (header ? " (the worksheet's " + std::to_string(max_rows) + " rows less the header row)"
                    : ": a worksheet has " + std::to_string(max_rows)));
}

const std::string* setting(const Assignments& list, const std::string& column) {
    const std::string* found = nullptr;
    for (const auto& [name, value] : list)
        if (name == column) found = &value;
    return found;
}

void check_settings_name_columns(const Options& o, const CsvRow& header) {
    for (const Assignments* list : {&o.types, &o.formats})
        for (const auto& setting : *list) {
            // Not a structured binding: clang before 16 cannot capture one in a lambda.
            const std::string& name = setting.first;
            const std::string& value = setting.second;
            bool known = std::any_of(header.begin(), header.end(),
                                     [&](const Field& f) { return f.text == name; });
            if (!known)
                throw UsageError((list == &o.types ? "--type " : "--format ") + name + "=" + value +
                                 ": no column is named " + name);
        }
}

std::vector<const Field*> column_fields(const std::vector<CsvRow>& records, std::size_t c) {
    std::vector<const Field*> out;
    for (std::size_t r = 1; r < records.size(); ++r) out.push_back(&records[r][c]);
    return out;
}

ColumnType column_type(const std::vector<const Field*>& fields, const std::string* forced) {
    std::vector<std::string_view> texts;
    for (const Field* f : fields) texts.push_back(f->text);
    ColumnType inferred = infer_type(texts);
    if (!forced) return inferred;
    if (*forced == "C") return ColumnType::character;
    if (inferred != ColumnType::character) return inferred;
    for (const Field* f : fields)
        if (!is_missing(f->text) && !parse_number(f->text))
            throw InputError(f->start, "'" + f->text + "' is not a number (--type N)");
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

double date_value(const Field& f) {
    CivilDate d = *parse_date(f.text);
    if (!worksheet_date(d))
        throw InputError(f.start, "date '" + f.text + "' outside 1900-01-01 to 2099-12-31");
    return static_cast<double>(host_days(d));
}

double datetime_value(const Field& f) {
    CivilDateTime t = *parse_datetime(f.text);
    if (!worksheet_date(t.date))
        throw InputError(f.start, "datetime '" + f.text + "' outside 1900-01-01 to 2099-12-31");
    return host_seconds(t);
}

double numeric_value(ColumnType type, const Field& f) {
    if (is_missing(f.text)) return missing;
    switch (type) {
        case ColumnType::date: return date_value(f);
        case ColumnType::time: return *parse_time(f.text);
        case ColumnType::datetime: return datetime_value(f);
        case ColumnType::numeric:
        case ColumnType::character: break;
    }
    return *parse_number(f.text);
}

// A character column's labels, converted and cut to what a label holds.
std::vector<std::string> labels(const std::vector<const Field*>& fields, const TextEncoder& encoder,
                                CsvDataSet& out) {
    std::vector<std::string> texts;
    for (const Field* f : fields) {
        std::string t = converted(encoder, *f);
        if (t.size() > max_label_bytes) {
            out.warnings.emplace_back(
                f->start, "value of " + std::to_string(t.size()) + " bytes cut to " +
                              std::to_string(max_label_bytes) + ", the most a label holds");
            t.resize(max_label_bytes);
        }
        texts.push_back(std::move(t));
    }
    return texts;
}

// An empty field starts with NUL, which the engine leaves out whatever the
// missing-value option says.
standin::Value label_value(const std::string& text, std::size_t width) {
    standin::Value v;
    v.is_text = true;
    v.bytes = text + std::string(width - text.size(), ' ');
    if (text.empty()) v.bytes[0] = '\0';
    v.length = static_cast<std::int32_t>(text.size());
    return v;
}

void add_column(CsvDataSet& out, const std::vector<CsvRow>& records, std::size_t c,
                const std::string& name, const Options& o, const TextEncoder& encoder) {
    const std::string& csv_name = records[0][c].text;
    std::vector<const Field*> fields = column_fields(records, c);
    ColumnType type = column_type(fields, setting(o.types, csv_name));
    DisplayFormat format = column_format(type, csv_name, setting(o.formats, csv_name));

    standin::Column col;
    col.name = name;
    col.format = format.name;
    col.format_type = format.format_type;
    col.decimals = format.decimals;
    col.special = format.special;
    if (type != ColumnType::character && calendar_type(format.values)) ++out.calendar_columns;

    auto& rows = out.data_set.rows;
    if (type == ColumnType::character) {
        std::vector<std::string> texts = labels(fields, encoder, out);
        std::size_t width = 1;
        for (const std::string& t : texts) width = std::max(width, t.size());
        col.type = 'C';
        col.length = static_cast<std::int16_t>(width);
        for (std::size_t r = 0; r < texts.size(); ++r)
            rows[r].push_back(label_value(texts[r], width));
    } else {
        col.type = 'N';
        col.length = 8;
        for (std::size_t r = 0; r < fields.size(); ++r)
            rows[r].push_back(standin::Value::number(numeric_value(type, *fields[r])));
    }
    out.data_set.columns.push_back(col);
}

}  // namespace

CsvRow letter_names(const CsvRow& first) {
    CsvRow names;
    for (std::size_t c = 0; c < first.size(); ++c)
        names.push_back(Field{column_letters(c), first[c].start, false});
    return names;
}

CsvDataSet build_data_set(const std::vector<CsvRow>& records, const Options& o,
                          const TextEncoder& encoder) {
    CsvDataSet out;
    std::vector<std::string> names = column_names(records[0], encoder);
    check_row_count(records, o.names_row);
    check_settings_name_columns(o, records[0]);

    DataSet& ds = out.data_set;
    ds.header = o.names_row;
    ds.rows.resize(records.size() - 1);
    ds.rows_expected = o.count ? static_cast<std::int32_t>(ds.rows.size()) : -1;
    ds.filerefs = o.filerefs;
    if (!o.na) ds.options.emplace_back("SS_MISS", "NULLS");
    ds.options.insert(ds.options.end(), o.host_options.begin(), o.host_options.end());
    for (std::size_t c = 0; c < names.size(); ++c)
        add_column(out, records, c, names[c], o, encoder);
    return out;
}

}  // namespace wk3export
