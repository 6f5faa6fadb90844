// One worksheet being written through the C API: its settings and columns,
// and its rows, kept until finish hands them to the engine as one data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/encoding/text_encoding.h"
#include "tools/wk3export/cli/formats.h"
#include "tools/wk3export/plan/data_set.h"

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
    void put_text(const std::string& utf8);
    void put_missing();
    std::size_t rows_left() const;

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

    WriterOptions options_;
    std::unique_ptr<wk3export::TextEncoder> encoder_;
    wk3export::DataSet data_set_;
    std::vector<ColumnKind> kinds_;
    std::vector<std::string> name_keys_;
    std::vector<Cell> cells_;  // row by row
    std::string text_;
    std::size_t rows_ = 0;
    std::size_t at_ = 0;  // the column of the next value
};

}  // namespace kvlwk3api
