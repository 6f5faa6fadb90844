// One worksheet being written through the C API: its settings and columns,
// and its rows, kept until finish hands them to the engine as one data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_set/data_set.h"
#include "core/encoding/text_encoding.h"
#include "core/formats/formats.h"
#include "host/host.h"

namespace kvlwk3api {

// A refusal: the API's status and what it says.
struct Refusal : std::runtime_error {
    Refusal(int status, const std::string& what) : std::runtime_error(what), status(status) {}
    int status;
    std::int32_t engine_status = 0;
};

struct WriterOptions {
    std::string code_page = wk3export::default_encoding;
    bool names_row = true;
    bool missing_as_na = false;
    bool announce_rows = true;
    bool sync = true;
    bool split = false;  // rows beyond a worksheet go to further parts, as wk3export --split
    std::string engine;  // the engine library's path
};

enum class ValueKind { number, text, date, time, datetime };

class Writer {
public:
    Writer(const std::string& output, const WriterOptions& options);

    // Each throws Refusal and leaves the writer as it was.
    void add_column(const std::string& name, bool text, std::size_t length,
                    const std::string* format);
    void put_number(ValueKind kind, double value);  // date: host days; others as given
    void put_date(int year, int month, int day);
    void put_datetime(double seconds_since_1970);
    // A value read by the next column's kind: a number, days since 1970 for a
    // date, seconds of the day for a time, seconds since 1970 for a datetime;
    // NaN is missing.
    void put_value(double value);
    void put_text(std::string_view utf8);
    void put_missing();
    // Whole rows given column by column; all of them or, refused, none.
    struct ColumnValues {
        const double* numbers = nullptr;
        const char* text = nullptr;
        const std::size_t* offsets = nullptr;
        const unsigned char* missing = nullptr;
    };
    void put_rows(std::size_t rows, const ColumnValues* columns);
    std::size_t rows_left() const;
    std::size_t columns() const { return data_set_.columns.size(); }
    // The files finish writes: one, or with split one per worksheet of rows.
    std::size_t parts() const;

    // Writes the file. `prepare` sees the host before the engine is bound to
    // it (tests inject faults there), `inspect` after the run (tests count
    // what it used).
    using HostStep = std::function<void(standin::Host&)>;
    void finish(const HostStep& prepare = {}, const HostStep& inspect = {});

private:
    struct Cell {
        double number = 0;
        std::size_t text_end = 0;  // of its bytes in text_, which start where the last cell's end
    };
    struct ColumnKind {
        ValueKind kind;
        bool auto_width;
    };
    void check_room();
    void commit_cell();
    // "row R, column C (NAME): " for the next value.
    std::string where() const;
    [[noreturn]] void refuse_kind(ValueKind given) const;
    std::size_t rows_per_part() const;

    WriterOptions options_;
    std::unique_ptr<wk3export::TextEncoder> encoder_;
    wk3export::DataSet data_set_;
    std::vector<ColumnKind> kinds_;
    std::vector<std::string> name_keys_;
    std::vector<std::string> names_;  // as given, in UTF-8
    std::vector<Cell> cells_;         // row by row
    std::string text_;
    std::size_t rows_ = 0;
    std::size_t at_ = 0;  // the column of the next value
};

}  // namespace kvlwk3api
