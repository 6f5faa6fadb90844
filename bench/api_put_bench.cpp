// The C API's ways of handing a full worksheet of text to a writer (8191
// rows of 32 columns, 20 to 60 bytes a value, some accented): a call per
// value, one kvlwk3_put_texts call across the rows, one kvlwk3_put_rows
// call column by column; and the last with the finish that writes the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "include/kvlwk3/write.h"

namespace {

constexpr std::size_t rows = 8191;
constexpr std::size_t columns = 32;

struct Sheet {
    std::string row_major;  // every value, row by row
    std::vector<std::size_t> row_offsets;
    std::vector<std::string> column_text;  // each column's values, one after another
    std::vector<std::vector<std::size_t>> column_offsets;

    Sheet() : column_text(columns), column_offsets(columns, std::vector<std::size_t>{0}) {
        row_offsets.push_back(0);
        unsigned seed = 12345;
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < columns; ++c) {
                seed = seed * 1103515245u + 12345u;
                std::string value;
                const std::size_t length = 20 + (seed >> 16) % 41;
                while (value.size() < length)
                    value += (seed >> (value.size() % 16)) % 20 == 0 ? "é" : "abcdefgh";
                row_major += value;
                row_offsets.push_back(row_major.size());
                column_text[c] += value;
                column_offsets[c].push_back(column_text[c].size());
            }
    }
};

const Sheet& sheet() {
    static const Sheet s;
    return s;
}

kvlwk3_writer* open_writer(const std::string& output) {
    kvlwk3_options o;
    kvlwk3_options_init(&o);
    o.engine = ENGINE_LIBRARY;
    o.sync = 0;
    kvlwk3_writer* w = nullptr;
    if (kvlwk3_open(output.c_str(), &o, &w) != KVLWK3_OK) return nullptr;
    for (std::size_t c = 0; c < columns; ++c) {
        // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "c" + text.
        std::string name = "c";
        name += std::to_string(c);
        kvlwk3_add_column(w, name.c_str(), KVLWK3_TEXT, 0, nullptr);
    }
    return w;
}

void report(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError(kvlwk3_last_message());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows * columns));
}

void BM_PutTextEach(benchmark::State& state) {
    const Sheet& s = sheet();
    bool ok = true;
    for (auto _ : state) {
        kvlwk3_writer* w = open_writer("unused");
        for (std::size_t k = 0; k < rows * columns; ++k)
            ok &= kvlwk3_put_text(w, s.row_major.data() + s.row_offsets[k],
                                  s.row_offsets[k + 1] - s.row_offsets[k]) == KVLWK3_OK;
        kvlwk3_abandon(w);
    }
    report(state, ok);
}

void BM_PutTextsAcrossRows(benchmark::State& state) {
    const Sheet& s = sheet();
    bool ok = true;
    for (auto _ : state) {
        kvlwk3_writer* w = open_writer("unused");
        ok &= kvlwk3_put_texts(w, s.row_major.data(), s.row_offsets.data(), nullptr,
                               rows * columns) == KVLWK3_OK;
        kvlwk3_abandon(w);
    }
    report(state, ok);
}

std::vector<kvlwk3_column_values> by_column(const Sheet& s) {
    std::vector<kvlwk3_column_values> values(columns);
    for (std::size_t c = 0; c < columns; ++c)
        values[c] = {nullptr, s.column_text[c].data(), s.column_offsets[c].data(), nullptr};
    return values;
}

void BM_PutRowsByColumn(benchmark::State& state) {
    const std::vector<kvlwk3_column_values> values = by_column(sheet());
    bool ok = true;
    for (auto _ : state) {
        kvlwk3_writer* w = open_writer("unused");
        ok &= kvlwk3_put_rows(w, rows, values.data()) == KVLWK3_OK;
        kvlwk3_abandon(w);
    }
    report(state, ok);
}

void BM_PutRowsByColumnAndFinish(benchmark::State& state) {
    const std::vector<kvlwk3_column_values> values = by_column(sheet());
    const std::string output =
        (std::filesystem::temp_directory_path() / "api_put_bench.WK3").string();
    bool ok = true;
    for (auto _ : state) {
        kvlwk3_writer* w = open_writer(output);
        ok &= kvlwk3_put_rows(w, rows, values.data()) == KVLWK3_OK;
        ok &= kvlwk3_finish(w) == KVLWK3_OK;
    }
    std::remove(output.c_str());
    report(state, ok);
}

BENCHMARK(BM_PutTextEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutTextsAcrossRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutRowsByColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutRowsByColumnAndFinish)->Unit(benchmark::kMillisecond);

}  // namespace
