// wk3dump: what a WK3 file holds, record by record, or as its cell grid.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "common/standard_descriptors.h"
#include "core/reading/cell_grid.h"
#include "core/reading/record_listing.h"
#include "core/reading/wk3_reader.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int exit_unreadable = 1;
constexpr int exit_malformed = 2;  // also a bad command line

const char usage[] =
    "Usage: wk3dump [--cells [--raw] [--encoding NAME]] FILE.WK3\n"
    "Lists the records of a WK3 worksheet file (- for standard input), one line\n"
    "each: offset (hex), record type, body length and the decoded fields.\n"
    "\n"
    "  --cells          print the cell grid as CSV (UTF-8) instead: rows 0 to the\n"
    "                   last row, columns 0 to the last column, NA as #N/A;\n"
    "                   numbers in date, time and datetime formats as ISO text\n"
    "                   (2024-05-07, 08:30:00, 2024-05-07 17:42:00); an integer\n"
    "                   of up to 15 digits in plain digits, any other number as\n"
    "                   the shortest text that reads back as the same value;\n"
    "                   one sheet's grid: cells on several sheets are refused\n"
    "  --raw            with --cells: numbers as stored (worksheet serial numbers\n"
    "                   for dates and times)\n"
    "  --encoding NAME  with --cells: the code page of the labels, decoded to\n"
    "                   UTF-8: CP850 (default, built in), none (the bytes as\n"
    "                   stored), or any name iconv knows\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 success, 1 the file cannot be read, 2 the file is not a\n"
    "well-formed WK3 file (the message gives the offset) or a usage error.\n";

struct Options {
    bool cells = false;
    bool raw = false;
    std::optional<std::string> encoding;
    std::string path;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "wk3dump: %s\nTry 'wk3dump --help'.\n", message.c_str());
    return exit_malformed;
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// How messages name the input.
std::string shown_name(const std::string& path) {
    return path == wk3dump::standard_input ? "standard input" : path;
}

int dump(const Options& options) {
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
    Options options;
    bool only_paths = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!only_paths && arg == "--help") {
            print(usage);
            return 0;
        }
        if (!only_paths && arg == "--version") {
            print("wk3dump " WK3_VERSION "\n");
            return 0;
        }
        if (!only_paths && arg == "--cells") {
            options.cells = true;
        } else if (!only_paths && arg == "--raw") {
            options.raw = true;
        } else if (!only_paths && arg == "--encoding") {
            if (++i == argc) return usage_error("--encoding needs a value");
            options.encoding = argv[i];
        } else if (!only_paths && arg.rfind("--encoding=", 0) == 0) {
            options.encoding = arg.substr(std::strlen("--encoding="));
        } else if (!only_paths && arg == "--") {
            only_paths = true;
        } else if (!only_paths && arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option " + arg);
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            return usage_error("one file at a time");
        }
    }
    if (options.path.empty()) return usage_error("no file given");
    if ((options.raw || options.encoding) && !options.cells)
        return usage_error("--raw and --encoding go with --cells");
    return dump(options);
}
