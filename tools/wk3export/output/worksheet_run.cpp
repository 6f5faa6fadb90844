#include "tools/wk3export/output/worksheet_run.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "core/loader/engine_library.h"
#include "core/loader/engine_location.h"
#include "core/names/name_problem.h"
#include "core/run/engine_run.h"
#include "core/run/split_run.h"
#include "engine/status.h"
#include "host/output_file.h"
#include "tools/wk3export/convert/csv_rows.h"
#include "tools/wk3export/output/json_report.h"
#include "tools/wk3export/output/run_failure.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace wk3export {
namespace {

// Runs `drive` with the CSV's rows, read a second time; bad input ends the run.
template <typename Drive>
auto with_csv_rows(const Options& o, PlannedRun& p, const RunReport& report, Drive drive) {
    const std::string file = display_name(o.input);
    RunProgress* const progress = report.progress();
    if (progress) progress->second_pass(p.plan.rows);
    return stopping_at_bad_input(file, [&] {
        CsvRows rows(
            *p.source, p.plan.conversions(), p.plan.rows, o, p.threads, *p.encoder,
            [&](const InputError& warning) { report.warning(describe(file, warning)); },
            p.plan.input_fields, p.plan.spool.get());
        return drive([&](std::vector<standin::Value>& row) {
            if (progress) progress->row_written();
            return rows.next(row);
        });
    });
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
        throw RunFailure{exit_failed, "wk3export: cannot write to standard output: " + error};
}

void write_split(const Options& o, PlannedRun& p, const RunReport& report, standin::Host& host,
                 const standin::Methods& methods) {
    const std::size_t per_part = sheet_rows(o.names_row);
    SplitOutcome outcome = with_csv_rows(o, p, report, [&](const standin::NextRow& next_row) {
        return run_split(p.plan.data_set, p.plan.rows, per_part, next_row, p.plan.data_set.name,
                         host, methods);
    });
    if (outcome.status != 0)
        throw RunFailure{exit_failed, "wk3export: part " + std::to_string(outcome.failed_part) +
                                          ": " + failure_line(host, outcome.status) +
                                          "; no part is written"};
    if (!outcome.refusal.empty()) throw RunFailure{exit_failed, "wk3export: " + outcome.refusal};
    if (report.progress()) report.progress()->stop();
    if (o.quiet) return;
    if (o.summary_json) {
        for (const WrittenPart& part : outcome.parts)
            std::cout << part_json(part.path, part.rows) << "\n";
        for (const std::string& stale : outcome.removed) std::cout << removed_json(stale) << "\n";
        std::cout << report.outcome_line(p.plan, p.plan.data_set.name, outcome.parts.size())
                  << "\n";
        return;
    }
    for (const WrittenPart& part : outcome.parts)
        say(std::cout, part.path + ": " + counted(part.rows, "row", "rows"));
    for (const std::string& stale : outcome.removed)
        say(std::cout, stale + ": removed, a part of an earlier run");
    std::cout << outcome.parts.size() << (outcome.parts.size() == 1 ? " file: " : " files: ")
              << RunReport::summary(p.plan) << "\n";
}

}  // namespace

void write_worksheet(const Options& o, PlannedRun& p, RunReport& report, bool sweep_stale) {
    if (p.plan.dropped > 0)
        report.warning(describe(
            display_name(o.input),
            InputError("warning: " +
                       (p.plan.dropped_counted ? std::to_string(p.plan.dropped) + " rows"
                                               : std::string("the rows")) +
                       " after the first " + std::to_string(p.plan.rows) + " dropped (--max-rows" +
                       (p.plan.dropped_counted ? ")" : "; standard input is read no further)"))));

    if (o.dry_run) {
        if (report.progress()) report.progress()->stop();
        if (!o.quiet && o.summary_json)
            std::cout << report.outcome_line(p.plan, std::nullopt) << "\n";
        else if (!o.quiet)
            std::cout << display_name(o.dataset ? *o.dataset : o.input) << ": "
                      << RunReport::summary(p.plan) << "; nothing written (--dry-run)\n";
        return;
    }

    std::string engine_path = o.engine ? *o.engine : wk3load::default_engine_path();
    wk3load::EngineLibrary engine(engine_path);
    standin::Host host;
    host.sync_output(o.sync);
    host.sweep_stale_temporaries(sweep_stale);
    standin::Methods methods = engine.install(host);
    if (o.split) {
        write_split(o, p, report, host, methods);
        return;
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
    Outcome outcome = o.dataset
                          ? run(p.plan.data_set, host, methods)
                          : with_csv_rows(o, p, report, [&](const standin::NextRow& next_row) {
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
        throw RunFailure{exit_failed, "wk3export: " + line};
    }
    if (report.progress()) report.progress()->stop();
    if (to_stdout) send_to_stdout(host);
    const std::string written = to_stdout ? "<stdout>" : outcome.resolved_name;
    if (!o.quiet && o.summary_json)
        report.json_stream() << report.outcome_line(p.plan, written) << "\n";
    else if (!o.quiet)
        (to_stdout ? std::cerr : std::cout)
            << common::escaped_controls(written) << ": " << RunReport::summary(p.plan) << "\n";
}

}  // namespace wk3export
