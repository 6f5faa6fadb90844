// wk3dump: what a WK3 file holds, record by record, or as its cell grid.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/standard_descriptors.h"
#include "core/reading/cell_grid.h"
#include "core/reading/record_listing.h"
#include "core/reading/wk3_reader.h"
#include "tools/wk3dump/options.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Also returned when the standard descriptors cannot be set up.
constexpr int exit_unreadable = 1;
constexpr int exit_malformed = 2;  // also a bad command line

// Returns the exit status, so that a caller can report and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "wk3dump: %s\nTry 'wk3dump --help'.\n", message.c_str());
    return exit_malformed;
}

// Writes by length, so a zero byte in the text does not cut it short.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// How messages name the input.
std::string shown_name(const std::string& path) {
    return path == wk3dump::standard_input ? "standard input" : path;
}

int dump(const wk3dump::Options& options) {
    std::unique_ptr<wk3dump::LabelDecoder> labels;
    try {
        labels =
            wk3dump::make_label_decoder(options.encoding.value_or(wk3dump::default_label_encoding));
    } catch (const std::exception& e) {
        return usage_error(e.what());
    }
    std::vector<wk3dump::Record> records;
    try {
        records = wk3dump::read_file(options.path);
    } catch (const wk3dump::FormatError& e) {
        std::fprintf(stderr, "wk3dump: %s: %s\n", shown_name(options.path).c_str(), e.what());
        return exit_malformed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wk3dump: %s\n", e.what());
        return exit_unreadable;
    }
    // Lines are printed as they are decoded, so a bad record ends the listing there.
    try {
        if (options.cells) {
            print(wk3dump::shown_cell_grid(records, *labels, options.raw));
        } else {
            for (const auto& record : records) print(wk3dump::record_line(record) + '\n');
        }
    } catch (const wk3dump::FormatError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "wk3dump: %s: %s\n", shown_name(options.path).c_str(), e.what());
        return exit_malformed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing can be said when this fails: standard error may be what is missing.
    if (!common::fill_standard_descriptors()) return exit_unreadable;
#ifdef _WIN32
    // Output bytes as they are: no CR added before LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    wk3dump::Options options;
    try {
        options = wk3dump::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const wk3dump::UsageError& e) {
        return usage_error(e.what());
    }
    if (options.help) {
        print(wk3dump::help_text());
        return 0;
    }
    if (options.version) {
        print("wk3dump " WK3_VERSION "\n");
        return 0;
    }
    return dump(options);
}
