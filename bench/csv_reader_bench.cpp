// The CSV reader's split of records into fields, in its 64-byte blocks and a
// byte at a time, over records of short numbers (256 a line, as the numeric
// file of wk3export_vs_floor.sh) and of long text (32 a line, as its text
// file): the cost of a field and of a byte.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/wk3export/input/csv_reader.h"

namespace {

std::string records(bool numbers) {
    std::string csv;
    unsigned seed = 1;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000; };
    for (int r = 0; r < 512; ++r) {
        for (int c = 0; c < (numbers ? 256 : 32); ++c) {
            if (c > 0) csv += ',';
            if (numbers) {
                const unsigned v = next();
                if (v % 2) csv += '-';
                csv += std::to_string(v / 10);
                csv += '.';
                csv += std::to_string(v % 1000);
            } else {
                for (int k = 0; k < 110; ++k) csv += "abcdef ghij\xC3\xA9klmnop"[next() % 19];
            }
        }
        csv += '\n';
    }
    return csv;
}

void split(benchmark::State& state, bool numbers, bool bytewise) {
    const std::string csv = records(numbers);
    std::size_t fields = 0;
    for (auto _ : state) {
        wk3export::CsvReader reader(csv, ',', wk3export::unlimited_fields);
        if (bytewise) reader.split_bytewise();
        while (const wk3export::Record* r = reader.next()) fields += r->fields.size();
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
    state.counters["fields"] =
        benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(split, numbers_in_blocks, true, false);
BENCHMARK_CAPTURE(split, numbers_bytewise, true, true);
BENCHMARK_CAPTURE(split, text_in_blocks, false, false);
BENCHMARK_CAPTURE(split, text_bytewise, false, true);
