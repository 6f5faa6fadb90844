#include "tools/wk3export/plan/record_survey.h"

#include <algorithm>
#include <cstdint>

#include "core/data_set/worksheet_limits.h"
#include "tools/wk3export/inference/value_syntax.h"
#include "tools/wk3export/input/dialect_sniffer.h"

namespace wk3export {
namespace {

// The position has column 0, since the fault belongs to the whole row and not to one field.
InputError too_many_rows(int line, bool names_row) {
    const Position at{line, 0};
    return InputError(at, "more than " + std::to_string(sheet_rows(names_row)) + " data rows" +
                              (names_row ? " (the worksheet's " + std::to_string(max_rows) +
                                               " rows less the names row)"
                                         : ": a worksheet has " + std::to_string(max_rows)) +
                              "; --split writes them as several files, --max-rows N keeps the "
                              "first N");
}

std::string fields_word(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

}  // namespace

const char* first_line_word(const Options& o) {
    return o.input_header ? "the header" : "the first line";
}

// sheet_rows_checked is left as it was set, so a part stays a part after a restart. scratch and
// field_numbers need no reset.
void RecordSurvey::restart(const std::vector<ColumnSurvey>& start) {
    columns = start;
    rows = dropped = short_rows = 0;
    first_short_line = 0;
    width_fault.reset();
    rows_fault.reset();
    if (spool) spool->clear();
}

void RecordSurvey::add(const Record& r, const FieldNumber* numbers, std::size_t numbers_read) {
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
    if (!o.split && sheet_rows_checked && rows > sheet_rows(o.names_row)) {
        if (!rows_fault) rows_fault = too_many_rows(r.start.line, o.names_row);
        return;
    }
    // Data pointers taken once (see "Per-cell loops" in ARCHITECTURE.md).
    ColumnSurvey* const column = columns.data();
    const FieldView* const field = r.fields.data();
    // The fields not read as numbers ahead, read so here, at once.
    FieldNumber* const read_here = field_numbers.data();
    if (selection.all && numbers_read < fields)
        read_field_numbers(field + numbers_read, fields - numbers_read, o.decimal,
                           read_here + numbers_read, r.raw);
    if (selection.all && spool && spool->holding()) {
        spool->begin(r);
        // The numbers as the second pass would read them, the other fields as
        // texts it finds again.
        auto survey = [&](std::size_t from, std::size_t to, const FieldNumber* number) {
            for (std::size_t k = from; k < to; ++k) {
                if (!ascii_kept || !column[k].took_number(field[k].text, number[k]))
                    column[k].add(r, k, encoder, scratch);
                if (number[k].valued)
                    spool->add_number(number[k].value, k);
                else
                    spool->add_text(r, k);
            }
        };
        // The same, each cell stored in place in the spool's run for the
        // record, with every place it reads or stores held here, for an
        // encoder that keeps ASCII.
        auto survey_run = [&](std::size_t from, std::size_t to, const FieldNumber* number,
                              CellSpool::Run run) {
            CellSpool& kept = *spool;
            ColumnSurvey* c = column + from;
            const FieldView* f = field + from;
            const FieldNumber* n = number + from;
            for (std::size_t k = from; k < to; ++k, ++c, ++f, ++n) {
                if (!c->took_number(f->text, *n)) c->add(r, k, encoder, scratch);
                if (n->valued)
                    CellSpool::number_at(run, k, n->value);
                else
                    kept.text_at(run, r, k);
            }
        };
        const std::size_t ahead = std::min(numbers_read, fields);
        const CellSpool::Run run = ascii_kept ? spool->run(fields) : CellSpool::Run{};
        if (run.cells) {
            survey_run(0, ahead, numbers, run);
            survey_run(ahead, fields, read_here, run);
            spool->end_run(fields);
        } else {
            survey(0, ahead, numbers);
            survey(ahead, fields, read_here);
        }
        return;
    }
    if (selection.all) {
        for (std::size_t k = 0; k < fields; ++k)
            if (!ascii_kept ||
                !column[k].took_number(field[k].text, k < numbers_read ? numbers[k] : read_here[k]))
                column[k].add(r, k, encoder, scratch);
        return;
    }
    const std::size_t* const kept = selection.fields.data();
    const std::size_t kept_count = selection.fields.size();
    for (std::size_t j = 0; j < kept_count; ++j) {
        const std::size_t k = kept[j];
        if (k < fields &&
            (!ascii_kept ||
             !column[j].took_number(field[k].text, read_field_number(field[k].text, o.decimal))))
            column[j].add(r, k, encoder, scratch);
    }
}

}  // namespace wk3export
