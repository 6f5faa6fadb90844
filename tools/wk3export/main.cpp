// wk3export: a CSV file, or an exact data set, written as a WK3 worksheet by
// the kvlwk3db engine, loaded and driven the way the host does it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/text.h"
#include "core/loader/engine_library.h"
#include "core/loader/engine_location.h"
#include "core/names/name_problem.h"
#include "core/run/engine_run.h"
#include "core/run/part_names.h"
#include "core/run/split_run.h"
#include "engine/host_layout.h"
#include "engine/status.h"
#include "host/output_file.h"
#include "host/signal_cleanup.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/cli/resolve.h"
#include "tools/wk3export/convert/csv_rows.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/dialect_sniffer.h"
#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/many_inputs/batch_plan.h"
#include "tools/wk3export/many_inputs/batch_run.h"
#include "tools/wk3export/output/json_report.h"
#include "tools/wk3export/output/run_progress.h"
#include "tools/wk3export/plan/calendar_columns.h"
#include "tools/wk3export/plan/csv_data_set.h"
#include "tools/wk3export/plan/dataset_file.h"
#include "tools/wk3export/plan/host_settings.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include "host/stale_temporaries.h"
#endif

namespace {

using namespace wk3export;

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_bad_input = 2;

// A failure that ends the run with its own exit code and message.
struct ExitWith {
    int code;
    std::string message;
};

// The whole file, for a data-set description.
std::string read_input(const std::string& path) {
    try {
        std::unique_ptr<ByteSource> source = open_input(path);
        std::string bytes;
        std::vector<char> block(1u << 16);
        while (std::size_t n = source->read(block.data(), block.size()))
            bytes.append(block.data(), n);
        return bytes;
    } catch (const ReadError& e) {
        throw ExitWith{exit_bad_input, std::string("wk3export: ") + e.what()};
    }
}

std::string display_name(const std::string& path) {
    return path == "-" ? "<stdin>" : common::escaped_controls(path);
}

// One line said: what it quotes (names, values, the system's words) can
// neither end it early nor reach the terminal as a command.
void say(std::ostream& to, const std::string& line) {
    to << common::escaped_controls(line) << "\n";
}

// The directory an output name puts the file in, as typed, when it names one.
std::string output_directory(const std::string& typed) {
    const std::string name = common::without_quotes(typed);
    std::string::size_type base = name.find_last_of("/\\");
    return base == std::string::npos ? std::string() : name.substr(0, base + 1);
}

void refuse_bare_extension(const std::string& typed) {
    if (extension_alone(typed))
        throw UsageError("the output " + typed +
                         " has no name before its extension: give one, such as out.WK3");
}

// A missing directory is named before any input is read; the engine would
// only say that it cannot be opened.
void check_directory(const std::string& dir) {  // as typed, with its last separator
    // Without that separator, which would make a file there fail as missing.
    const std::string named = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(named, ec);
    if (!std::filesystem::exists(st))
        throw ExitWith{exit_failed, "wk3export: directory " + dir + " does not exist"};
    if (!std::filesystem::is_directory(st))
        throw ExitWith{exit_failed, "wk3export: " + named + " is not a directory"};
}

void check_output_directory(const std::string& name) {
    const std::string dir = output_directory(name);
    if (!dir.empty()) check_directory(dir);
}

// Whether each output's directory is swept for what killed runs left
// (host/stale_temporaries.h); a batch sweeps its one directory once instead.
bool sweep_each_output = true;

// The line of progress on the terminal, while a run shows one: the lines
// said meanwhile take it away first.
RunProgress* progress_shown = nullptr;

// A line of text, its control characters escaped as say() does.
void tell(std::ostream& out, const std::string& line) {
    if (progress_shown)
        progress_shown->print(out, common::escaped_controls(line));
    else
        say(out, line);
}

// A line of JSON, which escapes its own.
void tell_json(std::ostream& out, const std::string& line) {
    if (progress_shown)
        progress_shown->print(out, line);
    else
        out << line << "\n";
}

struct StopProgress {
    void operator()(RunProgress* p) const {
        if (progress_shown == p) progress_shown = nullptr;
        delete p;
    }
};

bool standard_error_is_a_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

// A data set ready to run: its settings and columns, and where its rows come from.
struct Prepared {
    // First, so that it outlives the source whose reads it counts.
    std::unique_ptr<RunProgress, StopProgress> progress;
    CsvPlan plan;                        // of a data-set description: the set and its rows
    std::unique_ptr<ByteSource> source;  // a CSV file, read a second time for the rows
    std::unique_ptr<TextEncoder> encoder;
};

Prepared from_dataset_file(const std::string& path) {
    try {
        Prepared p;
        p.plan.data_set = parse_data_set(read_input(path));
        p.plan.rows = p.plan.data_set.rows.size();
        p.plan.calendar_columns = calendar_columns(p.plan.data_set);
        return p;
    } catch (const InputError& e) {
        throw ExitWith{exit_bad_input, describe(display_name(path), e)};
    }
}

// Bytes that are no text of the input's encoding: only their line is known.
std::string undecodable(const std::string& file, const DecodingError& e) {
    return describe(file, InputError(Position{e.line, 0},
                                     std::string(e.what()) +
                                         ": give --input-encoding with the file's encoding"));
}

// Runs `work` over the input; what is wrong with the input ends the run.
template <typename Work>
auto stopping_at_bad_input(const std::string& file, Work work) {
    try {
        return work();
    } catch (const InputError& e) {
        throw ExitWith{exit_bad_input, describe(file, e)};
    } catch (const DecodingError& e) {
        throw ExitWith{exit_bad_input, undecodable(file, e)};
    } catch (const ReadError& e) {
        throw ExitWith{exit_bad_input, std::string("wk3export: ") + e.what()};
    }
}

// The dialect found in the first records, set into the options. Explicit
// options have fixed their part already.
Dialect find_dialect(const std::string& file, ByteSource& source, Options& o) {
    const DialectGiven given = dialect_given(o);
    const Dialect d = stopping_at_bad_input(file, [&] {
        bool whole = false;
        const std::string sample = dialect_sample(source, whole);
        return sniff_dialect(sample, whole, given);
    });
    if (d.preamble_past_sample)
        throw ExitWith{exit_bad_input,
                       describe(file, InputError(std::string(o.skip ? "--skip" : "--comment") +
                                                 " skips all of the first " +
                                                 std::to_string(dialect_sample_bytes >> 10) +
                                                 " KiB, as far as lines above the header are "
                                                 "looked for"))};
    if (d.ambiguous[0])
        throw ExitWith{
            exit_bad_input,
            describe(file, InputError("the first records read alike with the delimiter " +
                                      delimiter_word(d.ambiguous[0]) + " and with " +
                                      delimiter_word(d.ambiguous[1]) + ": give " +
                                      delimiter_option(d.ambiguous[0]) + " or " +
                                      delimiter_option(d.ambiguous[1])))};
    set_dialect(d, o);
    return d;
}

// --summary json: everything said of the run on one stream, standard output
// unless the worksheet goes there.
std::ostream& json_stream(const Options& o) {
    return o.output && *o.output == "-" ? std::cerr : std::cout;
}

// A line the text summary puts on standard error.
void say_warning(const Options& o, const std::string& line) {
    if (o.summary_json)
        tell_json(json_stream(o), warning_json(line));
    else
        tell(std::cerr, line);
}

// The output is a fileref's name, which the host resolves.
bool names_fileref(const std::string& typed, const Options& o) {
    for (const auto& [fileref, path] : o.filerefs)
        if (common::upper(fileref) == common::upper(typed)) return true;
    return false;
}

// An existing name that is no regular file (a device, a FIFO, a directory)
// would be written through, or get a worksheet beside it under another name.
void check_output_kind(const std::string& typed, const Options& o) {
    if (names_fileref(typed, o)) return;
    const std::string name = common::without_quotes(typed);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(name, ec);
    if (ec || !std::filesystem::exists(st) || std::filesystem::is_regular_file(st)) return;
    const char* kind =
        std::filesystem::is_directory(st) ? "a directory"
        : std::filesystem::is_fifo(st)    ? "a FIFO"
        : std::filesystem::is_character_file(st) || std::filesystem::is_block_file(st)
            ? "a device"
            : "not a regular file";
    throw UsageError("the output " + typed + " is " + kind +
                     ": give a file name, - for standard output, or --dry-run to check the "
                     "input without writing");
}

Prepared from_csv(Options& o) {
    std::string file = display_name(o.input);
    std::string name = output_name(o);
    if (name.size() > wk3::layout::name_record::width)
        throw UsageError("the output name is longer than the host's 256 bytes: " + name);
    if (!o.dry_run) refuse_bare_extension(name);
    if (!o.dry_run && name != "-") {
        check_output_kind(name, o);
        check_output_directory(name);
    }
    if (o.split && !o.dry_run) part_name(name, 1);  // another extension is refused before reading
    if (!o.split && !o.dry_run && name != "-" && !names_fileref(name, o))
        if (const std::string extension = refused_extension(name); !extension.empty())
            throw UsageError("the output " + name + " has the extension \"" + extension +
                             "\": only WK3 files are written");
    Prepared p;
    std::string marked, patterned, encoding;
    try {
        p.encoder = make_encoder(o.encoding.value_or(default_encoding));
        std::unique_ptr<ByteSource> input = open_input(o.input);
        marked = o.input_encoding ? std::string() : byte_order_mark_encoding(*input);
        patterned =
            o.input_encoding || !marked.empty() ? std::string() : nul_pattern_encoding(*input);
        encoding = !marked.empty()      ? marked
                   : !patterned.empty() ? patterned
                                        : o.input_encoding.value_or(default_input_encoding);
        p.source = decoded_source(std::move(input), encoding);
        // Not over the worksheet's bytes where JSON goes to standard error.
        if (!o.quiet && !(o.summary_json && name == "-") && standard_error_is_a_terminal()) {
            p.progress.reset(new RunProgress(std::cerr, true, file));
            progress_shown = p.progress.get();
            p.source = std::make_unique<CountedSource>(std::move(p.source), *p.progress);
        }
    } catch (const std::runtime_error& e) {  // an unknown encoding, an unreadable file
        throw ExitWith{exit_bad_input, std::string("wk3export: ") + e.what()};
    }
    const std::string encoding_found = !marked.empty()      ? "byte-order mark"
                                       : !patterned.empty() ? "NUL bytes"
                                                            : "";
    std::string said = !marked.empty()      ? marked + " by its byte-order mark"
                       : !patterned.empty() ? patterned + " by its NUL bytes (no byte-order mark)"
                                            : std::string();
    const Dialect dialect = find_dialect(file, *p.source, o);
    const std::string found = dialect_said(dialect);
    if (!found.empty()) said += (said.empty() ? "" : ", ") + found;
    if (o.summary_json && !o.quiet)
        tell_json(json_stream(o), dialect_json(encoding, encoding_found, dialect,
                                               o.decimal == DecimalSeparator::comma));
    else if (!said.empty() && !o.quiet)
        tell(std::cerr, file + ": " + said);
    return stopping_at_bad_input(file, [&] {
        p.plan = survey_csv(*p.source, o, *p.encoder);
        p.plan.data_set.name = name;
        set_host_settings(o, p.plan.rows, p.plan.data_set);
        for (const std::string& warning : p.plan.warnings) say_warning(o, file + ": " + warning);
        if (!o.quiet)
            for (const ColumnDecision& column : p.plan.decisions) {
                if (o.summary_json)
                    tell_json(json_stream(o), summary_json(column));
                else
                    tell(std::cerr, file + ": " + summary_line(column));
            }
        return std::move(p);
    });
}

int selected_columns(const DataSet& ds) {
    int n = 0;
    for (const standin::Column& c : ds.columns) n += c.selected == 1;
    return n;
}

// Runs `drive` with the CSV's rows, read a second time; bad input ends the run.
template <typename Drive>
auto with_csv_rows(const Options& o, Prepared& p, Drive drive) {
    const std::string file = display_name(o.input);
    if (p.progress) p.progress->second_pass(p.plan.rows);
    return stopping_at_bad_input(file, [&] {
        CsvRows rows(
            *p.source, p.plan.columns, p.plan.rows, o, *p.encoder,
            [&](const InputError& warning) { say_warning(o, describe(file, warning)); },
            p.plan.input_fields, p.plan.spool.get());
        RunProgress* const progress = p.progress.get();
        return drive([&](std::vector<standin::Value>& row) {
            if (progress) progress->row_written();
            return rows.next(row);
        });
    });
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The run's last word under --summary json.
std::string outcome_line(const Options& o, const Prepared& p, std::optional<std::string> output,
                         std::size_t files = 1) {
    RunOutcome r;
    r.input = display_name(o.dataset ? *o.dataset : o.input);
    r.output = std::move(output);
    r.files = files;
    r.rows = p.plan.rows;
    r.columns = selected_columns(p.plan.data_set);
    r.calendar_columns = p.plan.calendar_columns;
    return outcome_json(r);
}

std::string summary(const Prepared& p) {
    return counted(p.plan.rows, "row", "rows") + ", " +
           counted(static_cast<std::size_t>(selected_columns(p.plan.data_set)), "column",
                   "columns") +
           ", " +
           counted(static_cast<std::size_t>(p.plan.calendar_columns), "date or time column",
                   "date or time columns");
}

// The finished file, whole, to standard output: every byte written or a
// failure (a reader gone, a full disk), and on the disk when it is a file.
void send_to_stdout(standin::Host& host) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::cout.flush();
    std::string error;
    if (!host.send_held_to_standard_output(error))
        throw ExitWith{exit_failed, "wk3export: cannot write to standard output: " + error};
}

void write_split(const Options& o, Prepared& p, standin::Host& host,
                 const standin::Methods& methods) {
    const std::size_t per_part = sheet_rows(o.names_row);
    SplitOutcome outcome = with_csv_rows(o, p, [&](const standin::NextRow& next_row) {
        return run_split(p.plan.data_set, p.plan.rows, per_part, next_row, p.plan.data_set.name,
                         host, methods);
    });
    if (outcome.status != 0)
        throw ExitWith{exit_failed, "wk3export: part " + std::to_string(outcome.failed_part) +
                                        ": " + failure_line(host, outcome.status) +
                                        "; no part is written"};
    if (!outcome.refusal.empty()) throw ExitWith{exit_failed, "wk3export: " + outcome.refusal};
    if (p.progress) p.progress->stop();
    if (o.quiet) return;
    if (o.summary_json) {
        for (const WrittenPart& part : outcome.parts)
            std::cout << part_json(part.path, part.rows) << "\n";
        for (const std::string& stale : outcome.removed) std::cout << removed_json(stale) << "\n";
        std::cout << outcome_line(o, p, p.plan.data_set.name, outcome.parts.size()) << "\n";
        return;
    }
    for (const WrittenPart& part : outcome.parts)
        say(std::cout, part.path + ": " + counted(part.rows, "row", "rows"));
    for (const std::string& stale : outcome.removed)
        say(std::cout, stale + ": removed, a part of an earlier run");
    std::cout << outcome.parts.size() << (outcome.parts.size() == 1 ? " file: " : " files: ")
              << summary(p) << "\n";
}

int export_data_set(Options o) {
    Prepared p = o.dataset ? from_dataset_file(*o.dataset) : from_csv(o);
    if (p.plan.dropped > 0)
        say_warning(
            o, describe(
                   display_name(o.input),
                   InputError(
                       "warning: " +
                       (p.plan.dropped_counted ? std::to_string(p.plan.dropped) + " rows"
                                               : std::string("the rows")) +
                       " after the first " + std::to_string(p.plan.rows) + " dropped (--max-rows" +
                       (p.plan.dropped_counted ? ")" : "; standard input is read no further)"))));

    if (o.dry_run) {
        if (p.progress) p.progress->stop();
        if (!o.quiet && o.summary_json)
            std::cout << outcome_line(o, p, std::nullopt) << "\n";
        else if (!o.quiet)
            std::cout << display_name(o.dataset ? *o.dataset : o.input) << ": " << summary(p)
                      << "; nothing written (--dry-run)\n";
        return exit_ok;
    }

    std::string engine_path = o.engine ? *o.engine : wk3load::default_engine_path();
    wk3load::EngineLibrary engine(engine_path);
    standin::Host host;
    host.sync_output(o.sync);
    host.sweep_stale_temporaries(sweep_each_output);
    standin::Methods methods = engine.install(host);
    if (o.split) {
        write_split(o, p, host, methods);
        return exit_ok;
    }
    const bool to_stdout = o.output == std::string("-");
    // Held by the host, never put in place: the name only says where the
    // unnamed file is made.
    if (to_stdout) {
        host.hold_finished_files(true);
        p.plan.data_set.name =
            (std::filesystem::temp_directory_path() / (standin::temporary_name() + ".WK3"))
                .string();
    }
    Outcome outcome = o.dataset ? run(p.plan.data_set, host, methods)
                                : with_csv_rows(o, p, [&](const standin::NextRow& next_row) {
                                      return run(p.plan.data_set, next_row, host, methods);
                                  });
    if (outcome.status != 0) {
        std::string line = failure_line(host, outcome.status);
        std::error_code ec;
        const std::string why =
            outcome.status == wk3::status::bad_name
                ? name_problem(p.plan.data_set.name, std::filesystem::current_path(ec))
                : std::string();
        if (!why.empty()) line += ": " + why;
        throw ExitWith{exit_failed, "wk3export: " + line};
    }
    if (p.progress) p.progress->stop();
    if (to_stdout) send_to_stdout(host);
    const std::string written = to_stdout ? "<stdout>" : outcome.resolved_name;
    if (!o.quiet && o.summary_json)
        json_stream(o) << outcome_line(o, p, written) << "\n";
    else if (!o.quiet)
        (to_stdout ? std::cerr : std::cout)
            << common::escaped_controls(written) << ": " << summary(p) << "\n";
    return exit_ok;
}

// Runs `work`; a failure it throws is said, and its exit status returned.
template <typename Work>
int saying_failures(Work work) {
    try {
        return work();
    } catch (const UsageError& e) {
        say(std::cerr, std::string("wk3export: ") + e.what());
        return exit_bad_input;
    } catch (const ExitWith& ended) {
        say(std::cerr, ended.message);
        return ended.code;
    } catch (const std::exception& e) {
        say(std::cerr, std::string("wk3export: ") + e.what());
        return exit_failed;
    }
}

int convert(const Options& o) {
    return saying_failures([&] { return export_data_set(o); });
}

// -O DIR: the directory must be there, so that a slip in its name does not
// scatter the files elsewhere.
void check_output_dir(const std::string& dir) {
    check_directory(dir.back() == '/' || dir.back() == '\\' ? dir : dir + "/");
}

// The temporaries killed runs left in DIR, removed once for a batch, so that
// its conversions need not each read the directory again.
void sweep_once(const std::string& dir) {
#if !defined(_WIN32)
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    standin::remove_stale_temporaries(fd);
    ::close(fd);
    sweep_each_output = false;
#else
    (void)dir;
#endif
}

int convert_into_directory(const Options& o) {
    check_output_dir(*o.output_dir);
    const std::vector<BatchFile> files = plan_batch(o.inputs, *o.output_dir, o.split);
    if (files.size() == 1) return convert(file_options(o, files[0]));
    if (!o.dry_run) sweep_once(*o.output_dir);
    return run_batch(files, BatchSettings{o.jobs, o.dry_run, o.quiet, o.summary_json, !o.quiet},
                     [&](const BatchFile& f) { return convert(file_options(o, f)); });
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing can be said when this fails: standard error may be what is missing.
    if (!common::fill_standard_descriptors()) return exit_failed;
    standin::clean_up_on_termination_signals();
    int code = saying_failures([&] {
        const Options o = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        if (o.help) {
            std::cout << help_text();
            return exit_ok;
        }
        if (o.version) {
            std::cout << "wk3export " WK3_VERSION "\n";
            return exit_ok;
        }
        return o.output_dir ? convert_into_directory(o) : export_data_set(o);
    });
    if (!common::flush_standard_output()) {
        std::cerr << "wk3export: cannot write to standard output: "
                  << std::strerror(common::standard_output_error()) << "\n";
        code = std::max(code, exit_failed);
    }
    return code;
}
