// The fixed-width helpers, which test eight bytes at a time, against the plain
// loop over single bytes, on 256-byte blank-padded fields.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/text/fixed_width.h"

namespace {

constexpr std::uint64_t width = 256;

// A 256-byte field: `content` letters, then blanks.
std::vector<unsigned char> field(std::int64_t content) {
    std::vector<unsigned char> bytes(width, ' ');
    for (std::int64_t i = 0; i < content; ++i) bytes[i] = static_cast<unsigned char>('a' + i % 26);
    return bytes;
}

std::uint64_t bytewise_trimlen(const unsigned char* p, std::uint64_t length) {
    while (length > 0 && p[length - 1] == ' ') --length;
    return length;
}

std::int64_t bytewise_blankcmp(const unsigned char* a, std::uint64_t a_length,
                               const unsigned char* b, std::uint64_t b_length) {
    const std::uint64_t n = a_length > b_length ? a_length : b_length;
    for (std::uint64_t i = 0; i < n; ++i) {
        const unsigned char x = i < a_length ? a[i] : ' ';
        const unsigned char y = i < b_length ? b[i] : ' ';
        if (x != y)
            return x > y ? static_cast<std::int64_t>(i + 1) : -static_cast<std::int64_t>(i + 1);
    }
    return 0;
}

// Items are fields: one call over one 256-byte field (or pair of fields).
void count_fields(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

template <bool grouped>
void trimlen(benchmark::State& state) {
    auto bytes = field(state.range(0));
    const unsigned char* p = bytes.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        std::uint64_t n = grouped ? wk3::wk3_trimlen(p, width) : bytewise_trimlen(p, width);
        benchmark::DoNotOptimize(n);
    }
    count_fields(state);
}

// Field a (256 bytes) against the first b_length bytes of an equal field.
template <bool grouped>
void blankcmp(benchmark::State& state, std::uint64_t b_length) {
    auto a = field(state.range(0));
    auto b = a;
    const unsigned char* pa = a.data();
    const unsigned char* pb = b.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pa);
        benchmark::DoNotOptimize(pb);
        std::int64_t r = grouped ? wk3::wk3_blankcmp(pa, width, pb, b_length)
                                 : bytewise_blankcmp(pa, width, pb, b_length);
        benchmark::DoNotOptimize(r);
    }
    count_fields(state);
}

// Two equal fields: every byte is compared.
template <bool grouped>
void blankcmp_equal(benchmark::State& state) {
    blankcmp<grouped>(state, width);
}

// A padded field against its bare content: the tail is checked against blanks.
template <bool grouped>
void blankcmp_padded(benchmark::State& state) {
    blankcmp<grouped>(state, static_cast<std::uint64_t>(state.range(0)));
}

void content_lengths(benchmark::internal::Benchmark* b) {
    for (int n : {0, 8, 40, 128, 256}) b->Arg(n);
}

BENCHMARK(trimlen<true>)->Name("trimlen/grouped")->Apply(content_lengths);
BENCHMARK(trimlen<false>)->Name("trimlen/bytewise")->Apply(content_lengths);
BENCHMARK(blankcmp_equal<true>)->Name("blankcmp_equal/grouped")->Apply(content_lengths);
BENCHMARK(blankcmp_equal<false>)->Name("blankcmp_equal/bytewise")->Apply(content_lengths);
BENCHMARK(blankcmp_padded<true>)->Name("blankcmp_padded/grouped")->Apply(content_lengths);
BENCHMARK(blankcmp_padded<false>)->Name("blankcmp_padded/bytewise")->Apply(content_lengths);

}  // namespace
