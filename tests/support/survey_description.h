// Everything pass one learnt of a CSV file, or what it refused, as text: what
// the tests and the fuzzer compare between two ways of surveying it, so that
// a difference shows where it is.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/plan/csv_survey.h"

namespace wk3test {

inline void put(std::ostream& out, const char* name,
                const std::optional<wk3export::FirstValue>& v) {
    if (v) out << ' ' << name << '@' << v->at.line << ':' << v->at.column << '=' << v->text;
}

inline std::string described(const wk3export::CsvSurvey& s) {
    using namespace wk3export;
    std::ostringstream out;
    out << "rows " << s.rows << " dropped " << s.dropped << " short " << s.short_rows << '@'
        << s.first_short_line << '\n';
    for (const KeptColumn& kept : s.columns) {
        const ColumnSurvey& c = kept.survey;
        const ColumnInference& i = c.inference();
        out << kept.name << ": " << type_word(i.type());
        for (ColumnType t :
             {ColumnType::numeric, ColumnType::date, ColumnType::time, ColumnType::datetime})
            out << i.possible(t);
        out << " style " << static_cast<int>(i.number_style()) << " decimals " << i.decimals()
            << " any " << i.any_value() << " two-digit " << i.two_digit_years() << " shaped "
            << i.shaped_but_not_real(ColumnType::date)
            << i.shaped_but_not_real(ColumnType::datetime) << " in " << i.dates_in(DateOrder::dmy)
            << i.dates_in(DateOrder::mdy) << " matches " << c.format_matches() << " empty "
            << c.empty_fields() << " markers " << c.marker_fields() << '/' << c.markers_met()
            << " inexact " << c.inexact_integers() << " label " << c.label_bytes();
        put(out, "mismatch", c.format_mismatch());
        put(out, "format-outside", c.format_outside());
        put(out, "text", c.made_text());
        put(out, "nan", c.not_a_number());
        if (c.unconvertible())
            out << " refused " << c.unconvertible()->offset << c.unconvertible()->invalid_utf8
                << c.unconvertible()->what();
        put(out, "refused", c.unconvertible_value());
        put(out, "date-outside", c.date_outside());
        put(out, "datetime-outside", c.datetime_outside());
        put(out, "impossible-date", c.impossible_date());
        put(out, "impossible-datetime", c.impossible_datetime());
        out << '\n';
    }
    if (!s.spool) return out.str() + "no spool\n";
    const CellSpool& kept = *s.spool;
    if (!kept.holding()) return out.str() + "spool dropped\n";
    for (std::size_t k = 0; k < s.csv_names.size(); ++k) out << kept.numbers_in(k) << ' ';
    out << '\n';
    for (std::size_t r = 0; r < kept.records(); ++r) {
        const CellSpool::StoredRecord rec = kept.record(r);
        out << rec.at << '+' << rec.raw_size << " line " << rec.line << ':';
        for (std::size_t c = 0; c < rec.cells; ++c) {
            const CellSpool::Field f = kept.field(rec.first_cell + c);
            if (f.is_number)
                out << ' ' << std::bit_cast<std::uint64_t>(f.number);
            else
                out << " @" << f.raw_offset << '+' << f.size << (f.quoted ? "q" : "")
                    << (f.held ? "=" + std::string(f.held, f.size) : "");
        }
        out << '\n';
    }
    return out.str();
}

// Pass one from the source's place, as described(), or what it refused;
// where there are no blocks, on every thread it may take.
inline std::string surveyed(wk3export::ByteSource& source, const wk3export::Options& o,
                            const wk3export::TextEncoder& encoder,
                            const std::optional<wk3export::BlockPlan>& blocks) {
    try {
        return described(
            wk3export::survey_records(source, o, encoder, wk3export::thread_plan(4), blocks));
    } catch (const wk3export::InputError& e) {
        return "refused: " + wk3export::describe("f", e) + " [" + e.field_name + "]";
    } catch (const wk3export::DecodingError& e) {
        return std::string("undecodable: ") + e.what();
    } catch (const wk3export::UsageError& e) {
        return std::string("usage: ") + e.what();
    }
}

}  // namespace wk3test
