// The engine's double to 10-byte extended real conversion, per cell value,
// against the x87 unit's own conversion where long double is that format.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "wk3/extended_real.h"

namespace {

// Ordinary cell values: integers, fractions, serial dates, a few subnormals.
std::vector<double> values() {
    std::vector<double> v;
    for (int i = 0; i < 4096; ++i) {
        switch (i % 4) {
            case 0: v.push_back(i); break;
            case 1: v.push_back(i / 7.0); break;
            case 2: v.push_back(21916.5 + i); break;
            default: v.push_back(i % 64 == 3 ? 1e-310 * i : -1e6 / i); break;
        }
    }
    return v;
}

void engine_conversion(benchmark::State& state) {
    const std::vector<double> v = values();
    unsigned char out[wk3::extended_real_size];
    for (auto _ : state) {
        for (double d : v) {
            wk3::wk3_extended_real(d, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(engine_conversion)->Name("extended_real/engine");

#if LDBL_MANT_DIG == 64
void x87_conversion(benchmark::State& state) {
    const std::vector<double> v = values();
    unsigned char out[wk3::extended_real_size];
    for (auto _ : state) {
        for (double d : v) {
            const long double x = d;
            std::memcpy(out, &x, sizeof out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(x87_conversion)->Name("extended_real/x87_long_double");
#endif

}  // namespace
