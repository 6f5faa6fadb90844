// The CSV reader's split of records into fields, in its 64-byte blocks and a
// byte at a time, over records of short numbers (256 a line, as the numeric
// file of wk3export_vs_floor.sh), of the same quoted (which the byte loop
// reads) and of long text (32 a line, as its text file): the cost of a field
// and of a byte.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/wk3export/input/csv_reader.h"

namespace {

enum class Fields { numbers, quoted_numbers, text };

std::string records(Fields kind) {
    const bool numbers = kind != Fields::text;
    std::string csv;
    unsigned seed = 1;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000; };
    for (int r = 0; r < 512; ++r) {
        for (int c = 0; c < (numbers ? 256 : 32); ++c) {
            if (c > 0) csv += ',';
            if (numbers) {
                const unsigned v = next();
                if (kind == Fields::quoted_numbers) csv += '"';
                if (v % 2) csv += '-';
                csv += std::to_string(v / 10);
                csv += '.';
                csv += std::to_string(v % 1000);
                if (kind == Fields::quoted_numbers) csv += '"';
            } else {
                for (int k = 0; k < 110; ++k) csv += "abcdef ghij\xC3\xA9klmnop"[next() % 19];
            }
        }
        csv += '\n';
    }
    return csv;
}

void split(benchmark::State& state, Fields kind, bool bytewise) {
    const std::string csv = records(kind);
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

BENCHMARK_CAPTURE(split, numbers_in_blocks, Fields::numbers, false);
BENCHMARK_CAPTURE(split, numbers_bytewise, Fields::numbers, true);
BENCHMARK_CAPTURE(split, quoted_numbers_in_blocks, Fields::quoted_numbers, false);
BENCHMARK_CAPTURE(split, quoted_numbers_bytewise, Fields::quoted_numbers, true);
BENCHMARK_CAPTURE(split, text_in_blocks, Fields::text, false);
BENCHMARK_CAPTURE(split, text_bytewise, Fields::text, true);
