#include "tools/wk3export/plan/csv_survey.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/data_set/worksheet_limits.h"
#include "core/names/name_check.h"
#include "core/names/name_fixing.h"
#include "tools/wk3export/inference/value_syntax.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/input/dialect_sniffer.h"
#include "tools/wk3export/pipeline/batches_ahead.h"
#include "tools/wk3export/pipeline/record_batch.h"
#include "tools/wk3export/pipeline/records_ahead.h"
#include "tools/wk3export/plan/block_survey.h"
#include "tools/wk3export/plan/column_letters.h"
#include "tools/wk3export/plan/record_survey.h"

namespace wk3export {
namespace {

// The names of the columns kept as the worksheet holds them, renamed, in
// the code page, fixed or checked; `first` is the first record, where the
// names stand or, without a header line, the fields the letters name.
struct SheetNames {
    std::vector<std::string> text;     // UTF-8
    std::vector<std::string> encoded;  // in the code page
};

SheetNames column_names(const std::vector<std::string>& texts, const Record& first,
                        const InputColumns& input, const ColumnSelection& selection,
                        const TextEncoder& encoder, const Options& o) {
    const Record& header = first;
    auto fault = [&](std::size_t k, Position at, const std::string& what) {
        return InputError(at, static_cast<int>(k + 1), texts[k], what);
    };
    if (selection.fields.size() > max_columns)
        throw fault(max_columns, header.where(max_columns),
                    "more than " + std::to_string(max_columns) + " columns: a worksheet has " +
                        std::to_string(max_columns) + "; --columns or --exclude keeps fewer");
    const std::size_t width = selection.fields.size();
    std::vector<const std::string*> renamed(width, nullptr), renaming(width, nullptr);
    for (const auto& [old_name, new_name] : o.renames) {
        const std::string context = "--rename " + old_name + "=" + new_name;
        // Trailing blanks are no part of a name, so blanks alone are none.
        if (new_name.find_first_not_of(' ') == std::string::npos)
            throw UsageError(context + ": the new name is " +
                             (new_name.empty() ? "empty" : "blanks only"));
        const std::size_t k = input.find(old_name, context);
        const auto at = std::find(selection.fields.begin(), selection.fields.end(), k);
        if (at == selection.fields.end())
            throw UsageError(context + ": " + input.described(k) + " is left out by " +
                             selection.chosen_by);
        const auto j = static_cast<std::size_t>(at - selection.fields.begin());
        if (renamed[j]) throw UsageError(context + ": " + input.described(k) + " is renamed twice");
        renamed[j] = &new_name;
        renaming[j] = &old_name;
    }
    SheetNames names;
    for (std::size_t j = 0; j < width; ++j) {
        const std::size_t k = selection.fields[j];
        names.text.push_back(renamed[j] ? *renamed[j] : texts[k]);
        std::string name;
        try {
            encoder.encode_into(names.text.back(), name);
        } catch (const EncodingError& e) {
            if (renamed[j])
                throw UsageError("--rename " + *renaming[j] + "=" + *renamed[j] + ": " + e.what() +
                                 encoding_advice(e, o));
            throw fault(k, header.where_in(k, e.offset), e.what() + encoding_advice(e, o));
        }
        names.encoded.push_back(std::move(name));
    }
    if (o.fix_names) fix_names(names.text, names.encoded, encoder);
    std::vector<std::string> keys;  // of the names so far, for comparing
    for (std::size_t j = 0; j < width; ++j) {
        const std::size_t k = selection.fields[j];
        const bool too_long = names.encoded[j].size() > max_name_bytes;
        std::string problem = column_name_problem(names.encoded[j], keys);
        if (problem.empty()) continue;
        std::string fix = too_long ? ", or give --fix-names to cut it"
                                   : ", or give --fix-names to number the repeats";
        // One name holding another delimiter is a file read with the wrong
        // one: cutting the name would leave it one column.
        if (texts.size() == 1 && !o.delimiter_given)
            for (char c : {'|', ';', '\t', ' '})
                if (texts[0].find(c) != std::string::npos) {
                    fix = ", or give " + delimiter_option(c) + " if that is the delimiter";
                    break;
                }
        if (too_long && renamed[j])
            throw UsageError("--rename " + *renaming[j] + "=" + *renamed[j] + ": " + problem + fix);
        // A repeat that a rename makes is that rename's doing: the name the
        // column before has, or the one it was given.
        const auto before = std::find(keys.begin(), keys.end(), column_name_key(names.encoded[j]));
        const auto i = static_cast<std::size_t>(before - keys.begin());
        const std::size_t blamed = renamed[j] ? j : i;
        if (!too_long && before != keys.end() && renamed[blamed])
            throw UsageError("--rename " + *renaming[blamed] + "=" + *renamed[blamed] + ": " +
                             input.described(selection.fields[blamed == j ? i : j]) +
                             (renamed[blamed == j ? i : j] ? " is renamed so" : " has that name") +
                             " already: give another name" + fix);
        throw fault(k, header.where(k),
                    problem + " (--rename " + std::to_string(k + 1) + "=NEW)" + fix);
    }
    return names;
}

// Fields read as numbers ahead, on whichever thread has the time, where
// the decimal is a point: with a comma nothing is read at once.
void read_point_numbers(const FieldView* fields, std::size_t count, FieldNumber* numbers,
                        std::string_view readable) {
    read_field_numbers(fields, count, DecimalSeparator::point, numbers, readable);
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

}  // namespace

std::size_t input_fields_read(const Options& o) {
    return o.columns.empty() && o.excluded.empty() ? max_columns : unlimited_fields;
}

std::string encoding_advice(const EncodingError& e, const Options& o) {
    if (e.invalid_utf8)
        return ": give --input-encoding with the file's encoding (for example CP1252 or "
               "ISO-8859-1)";
    std::string page = o.encoding.value_or(default_encoding);
    if (page.find("//") != std::string::npos) return {};
    return ": give --encoding " + page + "//TRANSLIT to replace what the code page lacks";
}

CsvSurvey survey_records(ByteSource& source, const Options& o, const TextEncoder& encoder,
                         const ThreadPlan& threads) {
    return survey_records(source, o, encoder, threads, block_plan(threads));
}

CsvSurvey survey_records(ByteSource& source, const Options& o, const TextEncoder& encoder,
                         const ThreadPlan& threads, const std::optional<BlockPlan>& blocks) {
    CsvReader reader(source, o.delimiter, input_fields_read(o));
    start_after_lines(source, reader, o.preamble.bytes, o.preamble.lines);
    const Record* read_first = next_record(reader, 0);
    if (!read_first) throw InputError(Position{1, 0}, "empty file: no header line");
    // A header one name short names the row names' column before it.
    Record short_header;
    if (o.input_header && o.row_names == RowNames::short_header) {
        short_header = *read_first;
        short_header.fields.insert(short_header.fields.begin(), FieldView{});
    }
    const Record* first = short_header.fields.empty() ? read_first : &short_header;
    check_delimiter(*first, o);
    const std::size_t width = first->fields.size();
    std::vector<std::string> csv_names;
    for (std::size_t k = 0; k < width; ++k)
        csv_names.push_back(o.input_header ? std::string(first->fields[k].text)
                                           : column_letters(k));
    const InputColumns input(csv_names, o.renames);
    CsvSurvey out;
    out.selection = select_columns(o, input);
    const std::size_t kept = out.selection.fields.size();
    const std::vector<const std::string*> types =
        column_settings(o.types, "--type", input, out.selection);
    const std::vector<const std::string*> formats =
        column_settings(o.formats, "--format", input, out.selection);
    const std::vector<const std::string*> date_formats =
        column_settings(o.date_formats, "--date-format", input, out.selection);
    for (std::size_t j = 0; j < kept; ++j) {
        KeptColumn& c = out.columns.emplace_back();
        c.field = out.selection.fields[j];
        c.col = input.col(c.field);
        c.type = types[j];
        c.format = formats[j];
        c.date_format = date_formats[j];
    }
    SheetNames names;
    std::optional<InputError> names_fault;
    try {
        names = column_names(csv_names, *first, input, out.selection, encoder, o);
    } catch (const InputError& e) {
        names_fault = e;
    }

    RecordSurvey s(width, o, csv_names, encoder, out.selection);
    if (!names_fault) {
        s.columns.assign(kept, ColumnSurvey(o.decimal, o.date_forms(), o.markers()));
        // Each column reads with its own --date-format, else with the one for
        // every column, which those columns share.
        std::shared_ptr<const DateFormat> for_every;
        for (const auto& [column, text] : o.date_formats)
            if (column.empty())
                for_every = std::make_shared<const DateFormat>(text, o.century_pivot);
        for (std::size_t j = 0; j < kept; ++j)
            if (const std::string* named = out.columns[j].date_format)
                s.columns[j].read_with(std::make_shared<const DateFormat>(*named, o.century_pivot));
            else if (for_every)
                s.columns[j].read_with(for_every);
    }
    // The kept cells stand at the input's fields: a choice of columns reads
    // the file again instead.
    if (!o.dry_run && !names_fault && out.selection.all)
        s.spool = std::make_unique<CellSpool>(width);
    if (!o.input_header) s.add(*first);
    // Standard input may have no end: it is read no further than the rows
    // the worksheet is to hold, and the first beyond them.
    const bool endless = o.input == "-";
    auto survey_rest = [&](CsvReader& reader) {
        if (!threads.records_ahead) {
            while (const Record* r = next_record(reader, width)) {
                s.add(*r);
                if (endless && (s.dropped > 0 || s.rows_fault)) break;
            }
        } else if (s.spool && s.point && threads.numbers_ahead) {
            // Three threads: one splits the records, one reads them as
            // numbers, this one surveys them and keeps their cells.
            RecordsAhead records(reader, width, false);
            BatchesAhead<RecordBatch> numbered([&](RecordBatch& batch) {
                const bool more = records.take_batch(batch);
                batch.read_numbers(read_point_numbers);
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
            const std::size_t ahead = s.spool && s.point ? (width + 1) / 2 : 0;
            RecordsAhead records(reader, width, false, ahead > 0 ? read_point_numbers : nullptr,
                                 ahead);
            while (const Record* r = records.next()) {
                s.add(*r, records.numbers(), ahead);
                if (endless && (s.dropped > 0 || s.rows_fault)) break;
            }
        }
    };
    try {
        // Blocks surveyed apart need the whole input, its rows counted only
        // when joined, and an encoder that threads may share.
        if (blocks && !endless && !o.row_limit && !s.columns.empty() &&
            encoder.shared_by_threads() && !reader.waiting_records())
            survey_blocks(reader, source, s, *blocks, survey_rest);
        else
            survey_rest(reader);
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
    out.csv_names = std::move(csv_names);
    for (std::size_t j = 0; j < kept; ++j) {
        out.columns[j].name = std::move(names.encoded[j]);
        out.columns[j].sheet_name = std::move(names.text[j]);
        out.columns[j].survey = std::move(s.columns[j]);
    }
    out.rows = s.rows;
    out.dropped = s.dropped;
    out.dropped_counted = !endless;
    out.short_rows = s.short_rows;
    out.first_short_line = s.first_short_line;
    out.spool = std::move(s.spool);
    return out;
}

}  // namespace wk3export
