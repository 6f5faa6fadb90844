// The checksum wk3export takes of every byte of both passes over a CSV file,
// against the memory traffic of copying the same blocks: its share of a pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tools/wk3export/input/byte_checksum.h"

namespace {

// CSV-like bytes in reads of the reader's block size.
constexpr std::size_t block = 256u << 10;

std::vector<char> sample() {
    std::vector<char> bytes(block);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = "0123456789,.\n"[i * 7919 % 13];
    return bytes;
}

void checksum(benchmark::State& state) {
    const std::vector<char> bytes = sample();
    wk3export::ByteChecksum sum;
    for (auto _ : state) {
        sum.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(sum);
    }
    benchmark::DoNotOptimize(sum.value());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block));
}

void copy(benchmark::State& state) {
    const std::vector<char> bytes = sample();
    std::vector<char> into(block);
    for (auto _ : state) {
        std::memcpy(into.data(), bytes.data(), block);
        benchmark::DoNotOptimize(into.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block));
}

}  // namespace

BENCHMARK(checksum);
BENCHMARK(copy);
