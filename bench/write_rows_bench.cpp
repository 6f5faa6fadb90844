// Whole data sets through the engine's methods and the host stand-in: assign,
// open, one put-row per row, end of data, close, the file written to disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/methods.h"
#include "host/context.h"
#include "host/host.h"
#include "host/run_data_set.h"
#include "wk3/limits.h"

extern "C" const void* mcn_main(const void* vector, void* unused) noexcept;

namespace {

constexpr int row_count = wk3::limits::rows;  // the most a worksheet holds without a header row

class OutputDir {
public:
    OutputDir() : path_(std::filesystem::temp_directory_path() / "wk3_write_rows_bench") {
        std::filesystem::create_directories(path_);
    }
    ~OutputDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct DataSet {
    std::vector<standin::Column> columns;
    std::vector<std::vector<standin::Value>> rows;
};

DataSet numeric_set() {
    DataSet set;
    for (int c = 0; c < 10; ++c)
        set.columns.push_back({.name = std::string("X").append(std::to_string(c))});
    for (int r = 0; r < row_count; ++r) {
        std::vector<standin::Value> row;
        for (int c = 0; c < 10; ++c) row.push_back(standin::Value::number(r * 10.0 + c + 0.25));
        set.rows.push_back(std::move(row));
    }
    return set;
}

// Ten columns: four plain numbers (one in twenty missing), two dates, a
// datetime, a time and two character columns.
DataSet mixed_set() {
    DataSet set;
    for (int c = 0; c < 4; ++c)
        set.columns.push_back({.name = std::string("N").append(std::to_string(c))});
    set.columns.push_back({.name = "BORN", .format = "DATE"});
    set.columns.push_back({.name = "HIRED", .format = "DATE"});
    set.columns.push_back({.name = "STAMP", .format = "DATETIME"});
    set.columns.push_back({.name = "SHIFT", .format = "TIME"});
    set.columns.push_back({.name = "NAME", .type = 'C', .length = 20});
    set.columns.push_back({.name = "CITY", .type = 'C', .length = 12});
    const char* cities[] = {"Basel", "Zurich", "Geneva", "Bern"};
    for (int r = 0; r < row_count; ++r) {
        std::vector<standin::Value> row;
        for (int c = 0; c < 4; ++c) {
            const bool missing = (r + c) % 20 == 0;
            row.push_back(standin::Value::number(missing ? std::numeric_limits<double>::quiet_NaN()
                                                         : r * 1.5 + c));
        }
        row.push_back(standin::Value::number(-3000.0 + r));
        row.push_back(standin::Value::number(15000.0 + r % 3000));
        row.push_back(standin::Value::number(1.9e9 + r * 3600.5));
        row.push_back(standin::Value::number((r % 86400) * 1.0));
        row.push_back(standin::Value::text(std::string("Employee ").append(std::to_string(r)), 20));
        row.push_back(standin::Value::text(cities[r % 4], 12));
        set.rows.push_back(std::move(row));
    }
    return set;
}

void write_data_set(benchmark::State& state, const DataSet& set) {
    OutputDir dir;
    standin::Host host;
    host.record_write_bytes(false);
    mcn_main(host.vector(), nullptr);  // as the host does when it loads the module
    const standin::Methods methods{wk3::wk3_open, wk3::wk3_assign, wk3::wk3_io};
    for (auto _ : state) {
        standin::Context context(host, dir.file("out"), set.columns);
        context.set_rows_expected(row_count);
        const std::int32_t status = standin::run_data_set(methods, context, set.rows);
        if (status != 0) {
            state.SkipWithError(("data set failed with status " + std::to_string(status)).c_str());
            break;
        }
        state.PauseTiming();
        host.clear_calls();
        state.ResumeTiming();
    }
    const auto cells =
        static_cast<std::int64_t>(row_count) * static_cast<std::int64_t>(set.columns.size());
    state.SetItemsProcessed(state.iterations() * cells);
    const std::string written = dir.file("out.WK3");
    if (std::filesystem::exists(written)) {
        state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(written));
    }
}

void numeric(benchmark::State& state) {
    static const DataSet set = numeric_set();
    write_data_set(state, set);
}

void mixed(benchmark::State& state) {
    static const DataSet set = mixed_set();
    write_data_set(state, set);
}

BENCHMARK(numeric)->Name("write_rows/8192x10_numeric")->Unit(benchmark::kMillisecond);
BENCHMARK(mixed)->Name("write_rows/8192x10_mixed")->Unit(benchmark::kMillisecond);

}  // namespace
