#include "tools/wk3dump/option_table.h"

#include "core/encoding/code_page_choice.h"

namespace wk3dump {
namespace {

using O = Options&;
using V = const std::string&;

// In the order --help lists them.
constexpr OptionEntry table[] = {
    {"--cells", 0, nullptr,
     "print the cell grid as CSV (UTF-8) instead: rows 0 to the last row, columns 0 to the last "
     "column, NA as #N/A; numbers in date, time and datetime formats as ISO text (2024-05-07, "
     "08:30:00, 2024-05-07 17:42:00); an integer of up to 15 digits in plain digits, any other "
     "number as the shortest text that reads back as the same value; one sheet's grid: cells on "
     "several sheets are refused",
     [](O o, V) { o.cells = true; }},
    {"--raw", 0, nullptr,
     "with --cells: numbers as stored (worksheet serial numbers for dates and times)",
     [](O o, V) { o.raw = true; }},
    {"--encoding", 0, "NAME",
     "with --cells: the code page of the labels, decoded to UTF-8: CP850 (default, built in), "
     "none (the bytes as stored), or any name iconv knows",
     [](O o, V v) { o.encoding = v; }, wk3export::built_in_code_pages},
    {"--help", 0, nullptr, "show this text", [](O o, V) { o.help = true; }},
    {"--version", 0, nullptr, "show the version", [](O o, V) { o.version = true; }},
};

}  // namespace

std::span<const OptionEntry> option_table() { return table; }

}  // namespace wk3dump
