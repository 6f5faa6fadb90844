#include "api/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "core/calendar/calendar.h"
#include "core/data_set/worksheet_limits.h"
#include "core/loader/engine_library.h"
#include "core/names/name_check.h"
#include "core/names/name_problem.h"
#include "core/run/engine_run.h"
#include "core/run/part_names.h"
#include "core/run/split_run.h"
#include "engine/status.h"
#include "include/kvlwk3/write.h"

namespace kvlwk3api {
namespace {

using wk3export::ColumnType;

// The C header states these limits separately; a change on one side only stops the build.
static_assert(KVLWK3_MAX_COLUMNS == wk3export::max_columns);
static_assert(KVLWK3_MAX_ROWS == wk3export::max_rows);

// A NaN given to put_number is stored just like this, so it counts as missing too.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Asked only for columns that aren't text; formats without a date or time meaning take plain
// numbers.
ValueKind kind_of(const wk3export::DisplayFormat& format) {
    switch (format.values) {
        case ColumnType::date: return ValueKind::date;
        case ColumnType::time: return ValueKind::time;
        case ColumnType::datetime: return ValueKind::datetime;
        default: return ValueKind::number;
    }
}

const char* kind_word(ValueKind kind) {
    switch (kind) {
        case ValueKind::number: return "a number";
        case ValueKind::text: return "text";
        case ValueKind::date: return "a date";
        case ValueKind::time: return "a time";
        case ValueKind::datetime: return "a datetime";
    }
    return "a value";
}

std::string padded(int value, int digits) {
    std::string text = std::to_string(value);
    if (value >= 0 && text.size() < static_cast<std::size_t>(digits))
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

std::string shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string iso_date(const wk3export::CivilDate& d) {
    return padded(d.year, 4) + "-" + padded(d.month, 2) + "-" + padded(d.day, 2);
}

// Seconds since 1970 as the moment they name, to the second, when it is near.
std::string moment_text(double seconds) {
    if (!(std::fabs(seconds) < 1e13)) return shortest(seconds) + " seconds since 1970";
    const double day = std::floor(seconds / 86400);
    const auto in_day = static_cast<long>(seconds - day * 86400);
    return iso_date(wk3export::days_later({1970, 1, 1}, static_cast<long>(day))) + " " +
           padded(static_cast<int>(in_day / 3600), 2) + ":" +
           padded(static_cast<int>(in_day / 60 % 60), 2) + ":" +
           padded(static_cast<int>(in_day % 60), 2);
}

constexpr const char* worksheet_days = " is no day a worksheet holds (1900-01-01 to 2099-12-31)";
constexpr const char* keep_it = ": give it as missing, or the column as text";

// One process has one host stand-in active at a time, and the engine one
// host vector: finishes take turns.
std::mutex turn;

#if !defined(_WIN32)
// A fork waits for the finish under way: a child made in the middle of one
// would hold the turn for a thread it does not have, and wait for it for ever.
void take_turn_for_fork() { turn.lock(); }
void give_turn_after_fork() { turn.unlock(); }
#endif

std::mutex& engine_turn() {
#if !defined(_WIN32)
    static const bool forks_wait =
        ::pthread_atfork(take_turn_for_fork, give_turn_after_fork, give_turn_after_fork) == 0;
    (void)forks_wait;
#endif
    return turn;
}

}  // namespace

Writer::Writer(const std::string& output, const WriterOptions& options) : options_(options) {
    try {
        encoder_ = wk3export::make_encoder(options.code_page);
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_BAD_ARGUMENT, e.what());
    }
    if (options.split) {
        try {
            (void)wk3export::part_name(output, 1);
        } catch (const std::exception& e) {
            throw Refusal(KVLWK3_BAD_ARGUMENT, e.what());
        }
    }
    if (wk3export::extension_alone(output))
        throw Refusal(KVLWK3_BAD_ARGUMENT, "the output " + output +
                                               " has no name before its extension: give one, "
                                               "such as out.WK3");
    data_set_.name = output;
    data_set_.names_row = options.names_row;
    if (!options.missing_as_na) data_set_.options.emplace_back("SS_MISS", "NULLS");
}

void Writer::add_column(const std::string& name, bool text, std::size_t length,
                        const std::string* format) {
    if (!cells_.empty() || at_ != 0)
        throw Refusal(KVLWK3_BAD_STATE, "columns come before the first value");
    if (data_set_.columns.size() == wk3export::max_columns)
        throw Refusal(KVLWK3_TOO_MANY_COLUMNS,
                      "more than " + std::to_string(wk3export::max_columns) +
                          " columns: a worksheet has " + std::to_string(wk3export::max_columns));
    std::string encoded;
    try {
        encoder_->encode_into(name, encoded);
    } catch (const wk3export::EncodingError& e) {
        throw Refusal(KVLWK3_BAD_NAME, "column " + name + ": " + e.what());
    }
    wk3export::DisplayFormat shown =
        wk3export::default_format(text ? ColumnType::character : ColumnType::numeric);
    if (format != nullptr) {
        std::optional<wk3export::DisplayFormat> found = wk3export::lookup_format(*format);
        if (!found)
            throw Refusal(KVLWK3_BAD_FORMAT, "column " + name + ": no display format is named " +
                                                 *format + "; they are:\n" +
                                                 wk3export::format_vocabulary());
        // A format on labels would change nothing the worksheet shows.
        if (text)
            throw Refusal(KVLWK3_BAD_FORMAT, "column " + name + ": a text column takes no " +
                                                 *format +
                                                 " format, which applies to numbers, dates and "
                                                 "times: leave it out, or declare the column as "
                                                 "numbers");
        shown = *found;
    }
    if (text && length > wk3export::max_label_bytes)
        throw Refusal(KVLWK3_BAD_ARGUMENT, "column " + name + ": a label holds at most " +
                                               std::to_string(wk3export::max_label_bytes) +
                                               " bytes");
    std::vector<std::string> keys = name_keys_;
    std::string problem = wk3export::column_name_problem(encoded, keys);
    if (!problem.empty()) throw Refusal(KVLWK3_BAD_NAME, "column " + name + ": " + problem);

    standin::Column column;
    column.name = encoded;
    column.type = text ? 'C' : 'N';
    column.length = static_cast<std::int16_t>(text ? std::max<std::size_t>(length, 1) : 8);
    column.format = shown.name;
    column.format_type = shown.format_type;
    column.decimals = shown.decimals;
    column.special = shown.special;
    data_set_.columns.push_back(column);
    kinds_.push_back({text ? ValueKind::text : kind_of(shown), text && length == 0});
    name_keys_ = std::move(keys);
    names_.push_back(name);
}

std::string Writer::where() const {
    return "row " + std::to_string(rows_ + 1) + ", column " + std::to_string(at_ + 1) + " (" +
           names_[at_] + "): ";
}

void Writer::refuse_kind(ValueKind given) const {
    throw Refusal(KVLWK3_BAD_VALUE, where() + "the column takes " + kind_word(kinds_[at_].kind) +
                                        ", not " + kind_word(given));
}

std::size_t Writer::rows_per_part() const { return wk3export::sheet_rows(options_.names_row); }

void Writer::check_room() {
    if (data_set_.columns.empty())
        throw Refusal(KVLWK3_BAD_STATE, "a value before any column was declared");
    const std::size_t rows = rows_per_part();
    if (!options_.split && at_ == 0 && rows_ == rows)
        throw Refusal(KVLWK3_TOO_MANY_ROWS,
                      "the worksheet is full: it holds " + std::to_string(rows) + " data rows (" +
                          std::to_string(wk3export::max_rows) +
                          " with the names row); finish it and write the rest to the next file");
}

// After seven values in three columns, rows_ is 2 and at_ is 1.
void Writer::commit_cell() {
    if (++at_ == data_set_.columns.size()) {
        at_ = 0;
        ++rows_;
    }
}

void Writer::put_number(ValueKind kind, double value) {
    check_room();
    if (kind != kinds_[at_].kind) refuse_kind(kind);
    // NaN is missing; anything else a cell cannot show as given is refused.
    if (std::isinf(value))
        throw Refusal(KVLWK3_BAD_VALUE, where() + shortest(value) +
                                            " is no number a worksheet holds: give it as missing");
    if (kind == ValueKind::time && !(value >= 0 && value < 86400) && !std::isnan(value))
        throw Refusal(KVLWK3_BAD_VALUE,
                      where() + "the time " + shortest(value) +
                          " s is outside a day (0 to 86400 s, 86400 excluded): write a longer "
                          "duration as a number, or a moment as a datetime");
    cells_.push_back({value, text_.size()});
    commit_cell();
}

void Writer::put_date(int year, int month, int day) {
    check_room();
    if (kinds_[at_].kind != ValueKind::date) refuse_kind(ValueKind::date);
    const wk3export::CivilDate date{year, month, day};
    if (!wk3export::real_date(date) || !wk3export::worksheet_date(date))
        throw Refusal(KVLWK3_BAD_VALUE,
                      where() + "the date " + iso_date(date) + worksheet_days + keep_it);
    put_number(ValueKind::date, static_cast<double>(wk3export::host_days(date)));
}

void Writer::put_datetime(double seconds_since_1970) {
    check_room();
    if (kinds_[at_].kind != ValueKind::datetime) refuse_kind(ValueKind::datetime);
    const double host_seconds =
        seconds_since_1970 + 86400.0 * static_cast<double>(wk3export::host_days({1970, 1, 1}));
    if (!wk3export::worksheet_moment(host_seconds))
        throw Refusal(
            KVLWK3_BAD_VALUE,
            where() + "the datetime " + moment_text(seconds_since_1970) + worksheet_days + keep_it);
    put_number(ValueKind::datetime, host_seconds);
}

void Writer::put_value(double value) {
    check_room();
    if (std::isnan(value)) return put_missing();
    switch (kinds_[at_].kind) {
        case ValueKind::text: refuse_kind(ValueKind::number);
        case ValueKind::date: {
            if (value != std::floor(value) || std::fabs(value) > 1e7)
                throw Refusal(KVLWK3_BAD_VALUE,
                              where() + "a date is a whole number of days since 1970-01-01, not " +
                                  shortest(value));
            const wk3export::CivilDate date =
                wk3export::days_later({1970, 1, 1}, static_cast<long>(value));
            return put_date(date.year, date.month, date.day);
        }
        case ValueKind::datetime: return put_datetime(value);
        default: return put_number(kinds_[at_].kind, value);
    }
}

void Writer::put_rows(std::size_t rows, const ColumnValues* columns) {
    if (data_set_.columns.empty())
        throw Refusal(KVLWK3_BAD_STATE, "a value before any column was declared");
    if (at_ != 0)
        throw Refusal(KVLWK3_BAD_STATE, "rows start at a row's first column; the row has " +
                                            std::to_string(at_) + " of its " +
                                            std::to_string(data_set_.columns.size()) + " values");
    const std::size_t width = data_set_.columns.size();
    for (std::size_t c = 0; c < width && rows > 0; ++c) {
        const ColumnValues& v = columns[c];
        const bool text = kinds_[c].kind == ValueKind::text;
        if (text ? v.offsets == nullptr || (v.text == nullptr && v.offsets[rows] != v.offsets[0])
                 : v.numbers == nullptr)
            throw Refusal(KVLWK3_BAD_ARGUMENT,
                          "column " + std::to_string(c + 1) + " (" + names_[c] + "): " +
                              (text ? "a text column's values need text and offsets"
                                    : "a number column's values need numbers"));
    }
    const std::size_t cells = cells_.size(), text = text_.size(), done = rows_;
    try {
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < width; ++c) {
                const ColumnValues& v = columns[c];
                if (v.missing != nullptr && v.missing[r] != 0)
                    put_missing();
                else if (kinds_[c].kind != ValueKind::text)
                    put_value(v.numbers[r]);
                else if (v.offsets[r + 1] < v.offsets[r])
                    throw Refusal(KVLWK3_BAD_ARGUMENT,
                                  where() + "its end offset is before its start");
                else
                    put_text({v.text + v.offsets[r], v.offsets[r + 1] - v.offsets[r]});
            }
    } catch (...) {
        cells_.resize(cells);
        text_.resize(text);
        rows_ = done;
        at_ = 0;
        throw;
    }
}

void Writer::put_text(std::string_view utf8) {
    check_room();
    if (kinds_[at_].kind != ValueKind::text) refuse_kind(ValueKind::text);
    if (const std::size_t nul = utf8.find('\0'); nul != std::string_view::npos)
        throw Refusal(KVLWK3_BAD_VALUE, where() + "a NUL byte at byte " + std::to_string(nul + 1) +
                                            " of the text, which a label cannot hold: remove it");
    const std::size_t start = text_.size();
    try {
        encoder_->encode_into(utf8, text_);
    } catch (const wk3export::EncodingError& e) {
        text_.resize(start);
        std::string advice;
        if (e.invalid_utf8)
            advice = ": give the text in UTF-8";
        else if (options_.code_page.find("//") == std::string::npos)
            advice = ": give the code page " + options_.code_page +
                     "//TRANSLIT to replace what it lacks";
        throw Refusal(KVLWK3_BAD_VALUE, where() + e.what() + advice);
    }
    const std::size_t bytes = text_.size() - start;
    const std::size_t most = kinds_[at_].auto_width
                                 ? wk3export::max_label_bytes
                                 : static_cast<std::size_t>(data_set_.columns[at_].length);
    if (bytes > most) {
        text_.resize(start);
        throw Refusal(KVLWK3_BAD_VALUE, where() + "a value of " + std::to_string(bytes) +
                                            " bytes, wider than its " + std::to_string(most) +
                                            ": declare the column wider, or 0 for the widest");
    }
    cells_.push_back({0, text_.size()});
    commit_cell();
}

void Writer::put_missing() {
    check_room();
    // In a text column this is the same as an empty label, since finish looks only at the cell's
    // zero bytes.
    cells_.push_back({missing, text_.size()});
    commit_cell();
}

std::size_t Writer::rows_left() const {
    const std::size_t per_part = rows_per_part();
    return options_.split ? per_part - rows_ % per_part : per_part - rows_;
}

std::size_t Writer::parts() const {
    const std::size_t per_part = rows_per_part();
    return options_.split ? std::max<std::size_t>(1, (rows_ + per_part - 1) / per_part) : 1;
}

void Writer::finish(const HostStep& prepare, const HostStep& inspect) {
    if (at_ != 0)
        throw Refusal(KVLWK3_BAD_STATE, "the last row has " + std::to_string(at_) + " of its " +
                                            std::to_string(data_set_.columns.size()) +
                                            " values; nothing is written");
    if (data_set_.columns.empty())
        throw Refusal(KVLWK3_BAD_STATE, "no column was declared; nothing is written");
    const std::size_t width = data_set_.columns.size();
    // A column of the widest value, as wk3export sizes one.
    for (std::size_t c = 0; c < width; ++c) {
        if (!kinds_[c].auto_width) continue;
        std::size_t widest =
            std::max<std::size_t>(1, options_.names_row ? data_set_.columns[c].name.size() : 0);
        for (std::size_t k = c; k < cells_.size(); k += width) {
            const std::size_t start = k == 0 ? 0 : cells_[k - 1].text_end;
            widest = std::max(widest, cells_[k].text_end - start);
        }
        data_set_.columns[c].length = static_cast<std::int16_t>(widest);
    }
    data_set_.rows_expected = options_.announce_rows ? static_cast<std::int32_t>(rows_) : -1;

    std::size_t next = 0;
    auto next_row = [&](std::vector<standin::Value>& row) {
        if (next == cells_.size()) return false;
        row.resize(width);
        for (std::size_t c = 0; c < width; ++c, ++next) {
            standin::Value& v = row[c];
            const Cell& cell = cells_[next];
            if (kinds_[c].kind != ValueKind::text) {
                v = standin::Value::number(cell.number);
                continue;
            }
            const std::size_t start = next == 0 ? 0 : cells_[next - 1].text_end;
            v = standin::Value::text(text_.substr(start, cell.text_end - start),
                                     data_set_.columns[c].length);
            v.length = static_cast<std::int32_t>(cell.text_end - start);
            // An empty label starts with NUL, which the engine leaves out
            // whatever the missing-value option says.
            if (v.length == 0) v.bytes[0] = '\0';
        }
        return true;
    };

    std::lock_guard<std::mutex> turn(engine_turn());
    std::optional<wk3load::EngineLibrary> engine;
    try {
        engine.emplace(options_.engine);
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_NO_ENGINE, e.what());
    }
    standin::Host host;
    host.sync_output(options_.sync);
    if (prepare) prepare(host);
    standin::Methods methods;
    try {
        methods = engine->install(host);
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_NO_ENGINE, e.what());
    }
    std::int32_t status = 0;
    std::string part;
    if (options_.split) {
        const wk3export::SplitOutcome outcome = wk3export::run_split(
            data_set_, rows_, rows_per_part(), next_row, data_set_.name, host, methods);
        if (inspect) inspect(host);
        if (!outcome.refusal.empty()) throw Refusal(KVLWK3_ENGINE_FAILED, outcome.refusal);
        status = outcome.status;
        if (status != 0) part = "part " + std::to_string(outcome.failed_part) + ": ";
    } else {
        const wk3export::Outcome outcome = wk3export::run(data_set_, next_row, host, methods);
        if (inspect) inspect(host);
        status = outcome.status;
    }
    if (status == 0) return;
    std::string line = part + wk3export::failure_line(host, status);
    std::error_code ec;
    if (status == wk3::status::bad_name) {
        const std::string why =
            wk3export::name_problem(data_set_.name, std::filesystem::current_path(ec));
        if (!why.empty()) line += ": " + why;
    }
    Refusal refusal(KVLWK3_ENGINE_FAILED, line);
    refusal.engine_status = status;
    throw refusal;
}

}  // namespace kvlwk3api
