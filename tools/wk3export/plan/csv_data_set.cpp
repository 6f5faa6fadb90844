#include "tools/wk3export/plan/csv_data_set.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "common/text.h"
#include "tools/wk3export/cli/formats.h"
#include "tools/wk3export/inference/column_summary.h"
#include "tools/wk3export/inference/column_survey.h"
#include "tools/wk3export/plan/csv_survey.h"

namespace wk3export {
namespace {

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

// A column, its survey, and what the command line says of it.
struct ColumnFacts {
    std::size_t k;
    const std::string& name;  // as the CSV has it
    const ColumnSurvey& survey;
    const std::string* forced_type;
    const std::string* format_word;

    InputError fault(const FirstValue& v, const std::string& what) const {
        return InputError(v.at, static_cast<int>(k + 1), name, what);
    }
    std::string keep_as_text() const {
        return "give --type " + name + "=C to keep the column as text";
    }
};

// A column whose values all have a calendar type's form, but not all exist.
void check_shaped_but_not_real(const ColumnFacts& c) {
    const ColumnInference& inference = c.survey.inference();
    struct Kind {
        ColumnType type;
        const std::optional<FirstValue>& first;
        const char* word;
    };
    const Kind kinds[] = {{ColumnType::date, c.survey.impossible_date(), "date"},
                          {ColumnType::datetime, c.survey.impossible_datetime(), "datetime"}};
    // Without this a single impossible day would quietly turn a column of dates into text. A date
    // is tried before a datetime, and the message needs a stored first value to quote.
    for (const Kind& kind : kinds)
        if (inference.shaped_but_not_real(kind.type) && kind.first)
            throw c.fault(*kind.first, "'" + kind.first->text + "' is no real " + kind.word +
                                           ", though the column's other values are " + kind.word +
                                           "s: correct it, or " + c.keep_as_text());
}

std::string decimal_comma_advice(std::string_view text, const Options& o) {
    // The advice is given only if the comma is not already in force and the text would then read
    // as a number; otherwise the message gets nothing added.
    if (o.decimal == DecimalSeparator::comma ||
        !parse_written_number(text, DecimalSeparator::comma))
        return {};
    return ": give --decimal-comma if it has a decimal comma";
}

ColumnType column_type(const ColumnFacts& c, const Options& o) {
    ColumnType inferred = c.survey.inference().type();
    if (!c.forced_type) {
        if (inferred == ColumnType::character) check_shaped_but_not_real(c);
        return inferred;
    }
    if (*c.forced_type == "C") return ColumnType::character;
    if (inferred != ColumnType::character) return inferred;
    if (const auto& v = c.survey.not_a_number())
        throw c.fault(*v, "'" + v->text + "' is not a number, which --type " + c.name + "=N wants" +
                              decimal_comma_advice(v->text, o));
    return ColumnType::numeric;
}

DisplayFormat column_format(ColumnType type, const ColumnFacts& c) {
    const std::string* word = c.format_word;
    if (!word) {
        const ColumnInference& inference = c.survey.inference();
        if (type == ColumnType::numeric && inference.type() == ColumnType::numeric)
            return written_format(inference.number_style(), inference.decimals());
        return default_format(type);
    }
    DisplayFormat f = *lookup_format(*word);
    bool fits =
        type == ColumnType::character || type == ColumnType::numeric ? true : f.values == type;
    if (!fits)
        throw UsageError("--format " + c.name + "=" + *word + ": the column holds " +
                         type_word(type) + "s, give it a " + type_word(type) + " format");
    return f;
}

// What the worksheet refuses of a column's values, now that its type is known.
void check_values(ColumnType type, const ColumnFacts& c, const Options& o) {
    const ColumnSurvey& survey = c.survey;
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

ColumnDecision decision(const ColumnFacts& c, ColumnType type, std::size_t width,
                        const Options& o) {
    const ColumnInference& inference = c.survey.inference();
    ColumnDecision d;
    d.field = static_cast<int>(c.k + 1);
    d.name = c.name;
    d.type = type;
    d.width = width;
    d.decimal = o.decimal;
    bool inferred = !c.forced_type && !c.format_word;
    if (type == ColumnType::numeric && inference.type() == ColumnType::numeric && inferred)
        d.style = inference.number_style();
    if (type == ColumnType::character && !c.forced_type && c.survey.made_text()) {
        d.made_text =
            ColumnDecision::Value{c.survey.made_text()->at.line, c.survey.made_text()->text};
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
    // Dates and times are N like plain numbers; only the format tells them apart. A number has
    // length 8, and only labels use the width passed in.
    col.type = type == ColumnType::character ? 'C' : 'N';
    col.length = static_cast<std::int16_t>(type == ColumnType::character ? width : 8);
    return col;
}

}  // namespace

CsvPlan survey_csv(ByteSource& source, const Options& o, const TextEncoder& encoder) {
    const CsvSurvey s = survey_records(source, o, encoder);
    const std::vector<std::string>& csv_names = s.csv_names;
    const std::vector<std::string>& names = s.names;
    const std::size_t width = csv_names.size();
    check_settings_name_columns(o, csv_names);

    CsvPlan plan;
    plan.rows = s.rows;
    plan.dropped = s.dropped;
    if (s.short_rows > 0)
        plan.warnings.push_back("warning: " + std::to_string(s.short_rows) +
                                (s.short_rows == 1 ? " short row" : " short rows") +
                                " padded with missing values (the first on line " +
                                std::to_string(s.first_short_line) + ")");
    DataSet& ds = plan.data_set;
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnFacts facts{c, csv_names[c], s.columns[c], setting(o.types, csv_names[c]),
                                setting(o.formats, csv_names[c])};
        ColumnType type = column_type(facts, o);
        DisplayFormat format = column_format(type, facts);
        check_values(type, facts, o);
        if (type != ColumnType::character && calendar_type(format.values)) ++plan.calendar_columns;
        std::size_t label_width = std::max<std::size_t>(1, s.columns[c].label_bytes());
        if (o.names_row) label_width = std::max(label_width, names[c].size());
        ds.columns.push_back(column_of(type, format, names[c], label_width));
        plan.columns.push_back(ColumnPlan{type, label_width, csv_names[c]});
        plan.summary.push_back(summary_line(decision(facts, type, ds.columns.back().length, o)));
    }
    return plan;
}

}  // namespace wk3export
