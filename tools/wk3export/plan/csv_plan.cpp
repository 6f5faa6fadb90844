#include "tools/wk3export/plan/csv_plan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "common/text.h"
#include "core/formats/formats.h"
#include "tools/wk3export/inference/column_summary.h"
#include "tools/wk3export/inference/column_survey.h"
#include "tools/wk3export/plan/csv_survey.h"

namespace wk3export {
namespace {

// A column, its survey, and what the command line says of it.
struct ColumnFacts {
    std::size_t k;
    const std::string& name;  // as the CSV has it
    const std::string& col;   // what names it on the command line, in advice
    const ColumnSurvey& survey;
    const std::string* forced_type;
    const std::string* format_word;
    bool date_format_named;  // --date-format COL=, not the one for every column

    InputError fault(const FirstValue& v, const std::string& what) const {
        return InputError(v.at, static_cast<int>(k + 1), name, what);
    }
    std::string keep_as_text() const {
        return "give --type " + col + "=C to keep the column as text";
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
    for (const Kind& kind : kinds)
        if (inference.shaped_but_not_real(kind.type) && kind.first)
            throw c.fault(*kind.first, "'" + kind.first->text + "' is no real " + kind.word +
                                           ", though the column's other values are " + kind.word +
                                           "s: correct it, or " + c.keep_as_text());
}

std::string decimal_comma_advice(std::string_view text, const Options& o) {
    if (o.decimal == DecimalSeparator::comma ||
        !parse_written_number(text, DecimalSeparator::comma))
        return {};
    return ": give --decimal-comma if it has a decimal comma";
}

// The type a --date-format gives the column, if it applies.
std::optional<ColumnType> formatted_type(const ColumnFacts& c) {
    const ColumnSurvey& survey = c.survey;
    const auto& format = survey.date_format();
    if (!format) return std::nullopt;
    if (!c.date_format_named)
        return survey.format_matches() > 0 && !survey.format_mismatch() && !c.forced_type
                   ? std::optional<ColumnType>(format->type())
                   : std::nullopt;
    if (c.forced_type)
        throw UsageError("--date-format " + c.col + "=" + format->text() + ": --type " + c.col +
                         "=" + *c.forced_type + " says otherwise: give one of them");
    if (const auto& v = survey.format_mismatch())
        throw c.fault(*v, "'" + v->text + "' does not match --date-format " + c.col + "=" +
                              format->text() + ": correct it, or change the format");
    return format->type();
}

ColumnType column_type(const ColumnFacts& c, const Options& o) {
    ColumnType inferred = c.survey.inference().type();
    if (!c.forced_type) {
        if (inferred == ColumnType::character) check_shaped_but_not_real(c);
        return inferred;
    }
    if (*c.forced_type == "C") return ColumnType::character;
    if (calendar_type(inferred))
        throw UsageError("--type " + c.col + "=N: the column holds " + type_word(inferred) +
                         "s, which the worksheet stores as serial numbers already: leave it out, "
                         "or give --type " +
                         c.col + "=C to keep them as text");
    if (inferred != ColumnType::character) return inferred;
    if (const auto& v = c.survey.not_a_number())
        throw c.fault(*v, "'" + v->text + "' is not a number, which --type " + c.col + "=N wants" +
                              decimal_comma_advice(v->text, o));
    return ColumnType::numeric;
}

// A format on labels would change nothing the worksheet shows.
UsageError text_format(const ColumnFacts& c, const std::string& word) {
    const ColumnSurvey& survey = c.survey;
    std::string why;
    if (c.forced_type)
        why = " (--type " + c.col + "=C)";
    else if (survey.made_text())
        why = " (because of '" + shown_value(survey.made_text()->text) + "' on line " +
              std::to_string(survey.made_text()->at.line) + ")";
    std::string works;
    if (!c.forced_type && survey.inference().dates_in(DateOrder::dmy))
        works = "give --date-order DMY to read its dates";
    else if (!c.forced_type && survey.inference().dates_in(DateOrder::mdy))
        works = "give --date-order MDY to read its dates";
    else if (!c.forced_type && !survey.not_a_number() && survey.inference().any_value())
        works = "give --type " + c.col + "=N to read its numbers";
    else
        works = "leave it out";
    return UsageError("--format " + c.col + "=" + word + ": the column is text" + why +
                      ", and a format applies to numbers, dates and times: " + works);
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
    if (type == ColumnType::character) throw text_format(c, *word);
    bool fits = type == ColumnType::numeric ? true : f.values == type;
    if (!fits)
        throw UsageError("--format " + c.col + "=" + *word + ": the column holds " +
                         type_word(type) + "s, give it a " + type_word(type) + " format");
    return f;
}

// What the worksheet refuses of a column's values, now that its type is known.
void check_values(ColumnType type, const ColumnFacts& c, const Options& o, bool formatted) {
    const ColumnSurvey& survey = c.survey;
    if (formatted && survey.format_outside())
        throw c.fault(*survey.format_outside(),
                      std::string(type_word(type)) + " '" + survey.format_outside()->text +
                          "' outside 1900-01-01 to 2099-12-31: " + c.keep_as_text());
    if (formatted) return;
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
    if (c.col != c.name) d.col = c.col;
    d.type = type;
    d.width = width;
    d.decimal = o.decimal;
    bool inferred = !c.forced_type && !c.format_word;
    if (type == ColumnType::numeric && inference.type() == ColumnType::numeric && inferred)
        d.style = inference.number_style();
    if (calendar_type(type) && inference.two_digit_years())
        d.two_digit_years_from = o.century_pivot;
    const ColumnSurvey& survey = c.survey;
    const bool unquoted = type == ColumnType::character && survey.unquoted_markers_missing();
    const bool markers_count = type != ColumnType::character || o.markers().in_text() || unquoted;
    d.missing = survey.empty_fields() + (unquoted        ? survey.unquoted_markers()
                                         : markers_count ? survey.marker_fields()
                                                         : 0);
    for (std::size_t m = 1; markers_count && m <= o.markers().size() && m <= 64; ++m)
        if (survey.markers_met() & (MarkersMet{1} << (m - 1)))
            d.markers.push_back(o.markers().marker(static_cast<int>(m)));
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
    col.type = type == ColumnType::character ? 'C' : 'N';
    col.length = static_cast<std::int16_t>(type == ColumnType::character ? width : 8);
    return col;
}

// A column that is no number, or whose numbers are dates, needs the texts of
// the fields the spool kept as numbers: the second pass reads it all again.
bool spool_serves(const CsvSurvey& s, const CsvPlan& plan) {
    if (!s.spool || !s.spool->holding() || s.spool->records() != plan.rows) return false;
    for (std::size_t c = 0; c < plan.columns.size(); ++c) {
        const ColumnPlan& conversion = plan.columns[c].conversion;
        if (s.spool->numbers_in(c) > 0 &&
            (conversion.type != ColumnType::numeric || conversion.date_format))
            return false;
    }
    return true;
}

// A --date-format for every column that no column took is said, with the
// first value of a column tried that did not match it.
std::optional<std::string> unmatched_date_format(const CsvSurvey& s, const Options& o) {
    const std::string* format = nullptr;
    for (const auto& [column, text] : o.date_formats)
        if (column.empty()) format = &text;
    if (!format) return std::nullopt;
    std::optional<std::string> first;
    for (const KeptColumn& c : s.columns) {
        const ColumnSurvey& survey = c.survey;
        if (c.date_format || !survey.date_format()) continue;
        if (survey.format_matches() > 0 && !survey.format_mismatch() && !c.type)
            return std::nullopt;
        if (!first && survey.format_mismatch())
            first = "the first value that does not match is '" + survey.format_mismatch()->text +
                    "' on line " + std::to_string(survey.format_mismatch()->at.line) + ", column " +
                    std::to_string(c.field + 1) + " (" + s.csv_names[c.field] + ")";
    }
    return "warning: --date-format " + *format + " matched no column" +
           (first ? ": " + *first : std::string());
}

}  // namespace

std::vector<ColumnPlan> CsvPlan::conversions() const {
    std::vector<ColumnPlan> out;
    out.reserve(columns.size());
    for (const PlannedColumn& c : columns) out.push_back(c.conversion);
    return out;
}

CsvPlan survey_csv(ByteSource& source, const Options& o, const TextEncoder& encoder,
                   const ThreadPlan& threads) {
    CsvSurvey s = survey_records(source, o, encoder, threads);

    CsvPlan plan;
    plan.input_fields = s.selection.all ? 0 : s.selection.input_width;
    plan.rows = s.rows;
    plan.dropped = s.dropped;
    plan.dropped_counted = s.dropped_counted;
    if (s.short_rows > 0)
        plan.warnings.push_back("warning: " + std::to_string(s.short_rows) +
                                (s.short_rows == 1 ? " short row" : " short rows") +
                                " padded with missing values (the first on line " +
                                std::to_string(s.first_short_line) + ")");
    DataSet& ds = plan.data_set;
    for (const KeptColumn& c : s.columns) {
        const std::string& csv_name = s.csv_names[c.field];
        const ColumnSurvey& survey = c.survey;
        const ColumnFacts facts{
            c.field, csv_name, c.col, survey, c.type, c.format, c.date_format != nullptr};
        const std::optional<ColumnType> formatted_as = formatted_type(facts);
        const bool formatted = formatted_as.has_value();
        ColumnType type = formatted ? *formatted_as : column_type(facts, o);
        if (type == ColumnType::numeric && survey.inexact_integers() > 0) {
            const long n = survey.inexact_integers();
            plan.warnings.push_back("warning: column " + std::to_string(c.field + 1) + " (" +
                                    csv_name + "): " + std::to_string(n) +
                                    (n == 1 ? " integer" : " integers") +
                                    " of more digits than a number holds exactly, rounded "
                                    "(--type " +
                                    c.col + "=N)");
        }
        DisplayFormat format = column_format(type, facts);
        check_values(type, facts, o, formatted);
        if (type != ColumnType::character && calendar_type(format.values)) ++plan.calendar_columns;
        std::size_t label_width = std::max<std::size_t>(1, survey.label_bytes());
        if (o.names_row) label_width = std::max(label_width, c.name.size());
        ds.columns.push_back(column_of(type, format, c.name, label_width));
        PlannedColumn& planned = plan.columns.emplace_back();
        planned.conversion =
            ColumnPlan{type,
                       label_width,
                       csv_name,
                       c.field,
                       formatted ? survey.date_format() : nullptr,
                       type == ColumnType::character && survey.unquoted_markers_missing()};
        planned.decision = decision(facts, type, ds.columns.back().length, o);
        if (c.sheet_name != csv_name) planned.decision.worksheet_name = c.sheet_name;
        planned.decision.format = format_word(format);
        if (formatted) planned.decision.date_format = survey.date_format()->text();
    }
    if (const std::optional<std::string> none = unmatched_date_format(s, o))
        plan.warnings.push_back(*none);
    if (spool_serves(s, plan)) plan.spool = std::move(s.spool);
    return plan;
}

}  // namespace wk3export
