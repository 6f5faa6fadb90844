// wk3export: a CSV file, or an exact data set, written as a WK3 worksheet by
// the kvlwk3db engine, loaded and driven the way the host does it. This
// file only ties the stages together: parse, resolve, plan, run, report.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "core/loader/engine_library.h"
#include "core/loader/engine_location.h"
#include "host/signal_cleanup.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/cli/resolve.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/many_inputs/batch_plan.h"
#include "tools/wk3export/many_inputs/batch_run.h"
#include "tools/wk3export/output/json_report.h"
#include "tools/wk3export/output/output_target.h"
#include "tools/wk3export/output/run_failure.h"
#include "tools/wk3export/output/run_report.h"
#include "tools/wk3export/output/worksheet_run.h"
#include "tools/wk3export/pipeline/cores.h"
#include "tools/wk3export/plan/calendar_columns.h"
#include "tools/wk3export/plan/csv_plan.h"
#include "tools/wk3export/plan/dataset_file.h"
#include "tools/wk3export/plan/host_settings.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include "host/stale_temporaries.h"
#endif

namespace {

using namespace wk3export;

// Whether each output's directory is swept for what killed runs left
// (host/stale_temporaries.h); a batch sweeps its one directory once instead.
bool sweep_each_output = true;

PlannedRun from_dataset_file(const std::string& path) {
    PlannedRun p;
    const std::string bytes = stopping_at_bad_input(display_name(path), [&] {
        std::unique_ptr<ByteSource> source = open_input(path);
        std::string all;
        std::vector<char> block(1u << 16);
        while (std::size_t n = source->read(block.data(), block.size()))
            all.append(block.data(), n);
        return all;
    });
    try {
        p.plan.data_set = parse_data_set(bytes);
    } catch (const InputError& e) {
        throw RunFailure{exit_bad_input, describe(display_name(path), e)};
    }
    p.plan.rows = p.plan.data_set.rows.size();
    p.plan.calendar_columns = calendar_columns(p.plan.data_set);
    return p;
}

PlannedRun from_csv(Options& o, RunReport& report) {
    const std::string file = display_name(o.input);
    const std::string name = output_name(o);
    check_output_target(name, o);
    PlannedRun p;
    InputEncoding encoding;
    try {
        p.encoder = make_encoder(o.encoding.value_or(default_encoding));
        std::unique_ptr<ByteSource> input = open_input(o.input);
        encoding = resolve_encoding(*input, o);
        p.source = decoded_source(std::move(input), encoding.name);
        p.threads = thread_plan(cores_available(), p.source->size());
        if (RunProgress* progress = report.show_progress(file, name == "-"))
            p.source = std::make_unique<CountedSource>(std::move(p.source), *progress);
    } catch (const std::runtime_error& e) {  // an unknown encoding, an unreadable file
        throw RunFailure{exit_bad_input, std::string("wk3export: ") + e.what()};
    }
    const Dialect dialect =
        stopping_at_bad_input(file, [&] { return resolve_dialect(*p.source, o); });
    std::string said = encoding.said();
    const std::string found = dialect_said(dialect);
    if (!found.empty()) said += (said.empty() ? "" : ", ") + found;
    if (o.summary_json && !o.quiet)
        report.tell_json(report.json_stream(),
                         dialect_json(encoding.name, encoding.found_by, dialect,
                                      o.decimal == DecimalSeparator::comma));
    else if (!said.empty() && !o.quiet)
        report.tell(std::cerr, file + ": " + said);
    return stopping_at_bad_input(file, [&] {
        p.plan = survey_csv(*p.source, o, *p.encoder, p.threads);
        p.plan.data_set.name = name;
        set_host_settings(o, p.plan.rows, p.plan.data_set);
        report.planned(file, p.plan);
        return std::move(p);
    });
}

int export_data_set(Options o) {
    // First, so that its progress line outlives the source whose reads it counts.
    RunReport report(o);
    PlannedRun p = o.dataset ? from_dataset_file(*o.dataset) : from_csv(o, report);
    write_worksheet(o, p, report, sweep_each_output);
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
    } catch (const RunFailure& ended) {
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
    check_output_directory(*o.output_dir);
    const std::vector<BatchFile> files = plan_batch(o.inputs, *o.output_dir, o.split);
    if (files.size() == 1) return convert(file_options(o, files[0]));
    if (!o.dry_run) sweep_once(*o.output_dir);
    // Loaded once, before the runs' processes are made: each finds it in
    // place instead of loading it again. A failure here is each run's to say.
    std::optional<wk3load::EngineLibrary> engine;
    try {
        if (!o.dry_run) engine.emplace(o.engine ? *o.engine : wk3load::default_engine_path());
    } catch (const std::exception&) {}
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
