// Writes the deterministic CSV files the whole-tool benchmarks convert: a
// full worksheet of numbers, 32 text columns with some accented letters, or
// numbers in more columns than a worksheet has.
// The same arguments give the same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int data_rows = 8191;  // with the header row, a full worksheet

// A fixed linear congruential sequence: no library's generator, whose
// sequence may differ between versions.
class Sequence {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t state_ = 0x853c49e6748fea9bu;
};

void numeric(std::FILE* out, int columns = 256) {
    for (int c = 0; c < columns; ++c) std::fprintf(out, "%sX%d", c ? "," : "", c + 1);
    std::fputc('\n', out);
    Sequence s;
    for (int r = 0; r < data_rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const long whole = static_cast<long>(s.below(200000)) - 100000;
            const unsigned fraction = s.below(1000);
            std::fprintf(out, "%s%ld.%03u", c ? "," : "", whole, fraction);
        }
        std::fputc('\n', out);
    }
}

void text(std::FILE* out) {
    constexpr int columns = 32;
    // Letters of the worksheet's code page outside ASCII, in UTF-8.
    static const char* const accented[] = {"é", "è", "ê", "à", "â", "ä", "ö", "ü",
                                           "ç", "ñ", "ß", "É", "Ä", "Ö", "Ü", "ø"};
    for (int c = 0; c < columns; ++c) std::fprintf(out, "%sT%d", c ? "," : "", c + 1);
    std::fputc('\n', out);
    Sequence s;
    std::string cell;
    for (int r = 0; r < data_rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::uint32_t length = 20 + s.below(181);  // characters
            cell.clear();
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t pick = s.below(100);
                if (pick < 5)
                    cell += accented[s.below(16)];
                else if (pick < 20 && i > 0 && i + 1 < length && cell.back() != ' ')
                    cell += ' ';
                else
                    cell += static_cast<char>('a' + s.below(26));
            }
            if (c) std::fputc(',', out);
            std::fputs(cell.c_str(), out);
        }
        std::fputc('\n', out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool is_numeric = argc == 3 && std::strcmp(argv[1], "numeric") == 0;
    const bool is_text = argc == 3 && std::strcmp(argv[1], "text") == 0;
    const int wide = argc == 4 && std::strcmp(argv[1], "wide") == 0 ? std::atoi(argv[2]) : 0;
    if (!is_numeric && !is_text && wide <= 0) {
        std::fputs("usage: sample_csv numeric|text FILE, or sample_csv wide COLUMNS FILE\n",
                   stderr);
        return 2;
    }
    const char* name = argv[argc - 1];
    std::FILE* out = std::fopen(name, "wb");
    if (!out) {
        std::perror(name);
        return 1;
    }
    if (wide > 0)
        numeric(out, wide);
    else
        is_numeric ? numeric(out) : text(out);
    return std::fclose(out) == 0 ? 0 : 1;
}
