// Whole data sets through the engine's methods and the host stand-in: assign,
// open, one put-row per row, end of data, close, the file written to disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/host_calls.h"
#include "engine/methods.h"
#include "host/context.h"
#include "host/host.h"
#include "host/run_data_set.h"
#include "tests/host/file_steps.h"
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

// A full worksheet of numbers as wk3export makes it from a CSV file: a
// header row and 8191 rows of 256 columns.
DataSet sheet_set() {
    DataSet set;
    for (int c = 0; c < 256; ++c)
        set.columns.push_back({.name = std::string("X").append(std::to_string(c + 1))});
    for (int r = 0; r < row_count - 1; ++r) {
        std::vector<standin::Value> row;
        for (int c = 0; c < 256; ++c)
            row.push_back(standin::Value::number((r * 256 + c) * 1.125 - 99999.5));
        set.rows.push_back(std::move(row));
    }
    return set;
}

// The stand-in as wk3export configures it: no call record (only counts),
// missing numbers left empty. The file is not forced to the disk, so that
// the disk's speed is not measured.
class ToolHost {
public:
    // synced: as wk3export without --no-sync, the file and its directory entry
    // forced to the disk around the replacement.
    explicit ToolHost(bool synced = false) {
        host_.sync_output(synced);
        host_.set_option("SS_MISS", "NULLS");
        mcn_main(host_.vector(), nullptr);  // as the host does when it loads the module
    }
    standin::Host& host() { return host_; }

private:
    standin::Host host_;
};

std::int32_t run_once(standin::Host& host, const DataSet& set, const std::string& name) {
    const standin::Methods methods{wk3::wk3_open, wk3::wk3_assign, wk3::wk3_io};
    standin::Context context(host, name, set.columns);
    context.set_header_row(set.rows.size() < static_cast<std::size_t>(row_count));
    context.set_rows_expected(static_cast<std::int32_t>(set.rows.size()));
    return standin::run_data_set(methods, context, set.rows);
}

void count_cells(benchmark::State& state, const DataSet& set, const std::string& written) {
    const auto cells =
        static_cast<std::int64_t>(set.rows.size()) * static_cast<std::int64_t>(set.columns.size());
    state.SetItemsProcessed(state.iterations() * cells);
    if (std::filesystem::exists(written))
        state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(written));
}

void write_data_set(benchmark::State& state, const DataSet& set, bool synced = false) {
    OutputDir dir;
    ToolHost tool(synced);
    for (auto _ : state) {
        const std::int32_t status = run_once(tool.host(), set, dir.file("out"));
        if (status != 0) {
            state.SkipWithError(("data set failed with status " + std::to_string(status)).c_str());
            break;
        }
    }
    count_cells(state, set, dir.file("out.WK3"));
}

// The baseline of the engine: the same host write calls, of the same bytes,
// from buffers prepared beforehand (the records the engine wrote once), with
// the same open, end operations and close, and the host's own part of each
// row, handing its values over (Context::set_row), before that row's writes.
// What the engine costs is the ratio of the two.
void prepared_writes(benchmark::State& state, const DataSet& set) {
    OutputDir dir;
    std::vector<std::string> records;
    std::vector<std::size_t> row_starts;  // the first write of each row
    {
        ToolHost once;
        once.host().record_calls(true);
        const standin::Methods methods{wk3::wk3_open, wk3::wk3_assign, wk3::wk3_io};
        standin::Context context(once.host(), dir.file("once"), set.columns);
        context.set_header_row(set.rows.size() < static_cast<std::size_t>(row_count));
        context.set_rows_expected(static_cast<std::int32_t>(set.rows.size()));
        std::size_t next = 0;
        const std::int32_t status =
            standin::run_data_set(methods, context, [&](std::vector<standin::Value>& row) {
                if (next == set.rows.size()) return false;
                row_starts.push_back(
                    static_cast<std::size_t>(once.host().call_count(standin::Service::file_write)));
                row = set.rows[next++];
                return true;
            });
        if (status != 0) {
            state.SkipWithError("the data set failed");
            return;
        }
        for (const standin::Call& c : once.host().calls_of(standin::Service::file_write))
            records.push_back(c.text);
    }
    ToolHost tool;
    tool.host().assign_fileref("OUT", dir.file("out.WK3"));
    standin::Context context(tool.host(), dir.file("unused"), set.columns);
    wk3::host_vector = tool.host().vector();
    char scratch[4096] = {};
    for (auto _ : state) {
        void* h = nullptr;
        std::int32_t status = hosttest::open_output("OUT     ", &h);
        std::size_t row = 0;
        for (std::size_t i = 0; status == 0 && i < records.size(); ++i) {
            while (row < row_starts.size() && row_starts[row] == i)
                context.set_row(set.rows[row++]);
            status = hosttest::write(h, records[i]);
        }
        if (status == 0) status = hosttest::prepare(h, scratch);
        if (status == 0) status = hosttest::complete(h, scratch);
        const std::int32_t closed = h ? wk3::host_file_close(h) : 0;
        if (status != 0 || closed != 0) {
            state.SkipWithError("the prepared writes failed");
            break;
        }
    }
    wk3::host_vector = nullptr;
    state.counters["writes"] = static_cast<double>(records.size());
    count_cells(state, set, dir.file("out.WK3"));
}

const DataSet& numeric() {
    static const DataSet set = numeric_set();
    return set;
}
const DataSet& mixed() {
    static const DataSet set = mixed_set();
    return set;
}
const DataSet& sheet() {
    static const DataSet set = sheet_set();
    return set;
}

void engine_numeric(benchmark::State& s) { write_data_set(s, numeric()); }
void engine_mixed(benchmark::State& s) { write_data_set(s, mixed()); }
void engine_sheet(benchmark::State& s) { write_data_set(s, sheet()); }
void engine_numeric_synced(benchmark::State& s) { write_data_set(s, numeric(), true); }
void engine_mixed_synced(benchmark::State& s) { write_data_set(s, mixed(), true); }
void baseline_numeric(benchmark::State& s) { prepared_writes(s, numeric()); }
void baseline_mixed(benchmark::State& s) { prepared_writes(s, mixed()); }
void baseline_sheet(benchmark::State& s) { prepared_writes(s, sheet()); }

BENCHMARK(engine_numeric)->Name("write_rows/8192x10_numeric")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_numeric)->Name("prepared_writes/8192x10_numeric")->Unit(benchmark::kMillisecond);
BENCHMARK(engine_mixed)->Name("write_rows/8192x10_mixed")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_mixed)->Name("prepared_writes/8192x10_mixed")->Unit(benchmark::kMillisecond);
BENCHMARK(engine_numeric_synced)
    ->Name("write_rows/8192x10_numeric_synced")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engine_mixed_synced)
    ->Name("write_rows/8192x10_mixed_synced")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engine_sheet)->Name("write_rows/8191x256_numeric")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_sheet)->Name("prepared_writes/8191x256_numeric")->Unit(benchmark::kMillisecond);

}  // namespace
