#include "tools/wk3dump/options.h"

#include "core/command_line/help_layout.h"
#include "core/command_line/option_parser.h"
#include "tools/wk3dump/option_table.h"

namespace wk3dump {
namespace {

// Where --help's text beside the option names starts.
constexpr std::size_t help_column = 19;

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    const std::vector<std::string> operands =
        wk3export::command_line::parse_words(option_table(), args, o);
    if (o.help || o.version) return o;
    if (operands.size() > 1) throw UsageError("one file at a time");
    if (operands.empty()) throw UsageError("no file given");
    if ((o.raw || o.encoding) && !o.cells) throw UsageError("--raw and --encoding go with --cells");
    o.path = operands[0];
    return o;
}

std::string help_text() {
    return "Usage: wk3dump [--cells [--raw] [--encoding NAME]] FILE.WK3\n"
           "Lists the records of a WK3 worksheet file (- for standard input), one line\n"
           "each: offset (hex), record type, body length and the decoded fields.\n"
           "\n" +
           wk3export::command_line::option_list(option_table(), help_column) +
           "\n"
           "Exit status: 0 success, 1 the file cannot be read, 2 the file is not a\n"
           "well-formed WK3 file (the message gives the offset) or a usage error.\n";
}

}  // namespace wk3dump
