#include "tools/wk3export/output/run_report.h"

#include <iostream>

#include "common/text.h"
#include "tools/wk3export/inference/column_summary.h"
#include "tools/wk3export/output/json_report.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace wk3export {
namespace {

bool standard_error_is_a_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

int selected_columns(const DataSet& ds) {
    int n = 0;
    for (const standin::Column& c : ds.columns) n += c.selected == 1;
    return n;
}

}  // namespace

std::string display_name(const std::string& path) {
    return path == "-" ? "<stdin>" : common::escaped_controls(path);
}

void say(std::ostream& to, const std::string& line) {
    to << common::escaped_controls(line) << "\n";
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

RunProgress* RunReport::show_progress(const std::string& file, bool worksheet_to_stdout) {
    // Not over the worksheet's bytes where JSON goes to standard error.
    if (!o_.quiet && !(o_.summary_json && worksheet_to_stdout) && standard_error_is_a_terminal())
        progress_ = std::make_unique<RunProgress>(std::cerr, true, file);
    return progress_.get();
}

void RunReport::tell(std::ostream& out, const std::string& line) const {
    if (progress_)
        progress_->print(out, common::escaped_controls(line));
    else
        say(out, line);
}

void RunReport::tell_json(std::ostream& out, const std::string& line) const {
    if (progress_)
        progress_->print(out, line);
    else
        out << line << "\n";
}

void RunReport::warning(const std::string& line) const {
    if (o_.summary_json)
        tell_json(json_stream(), warning_json(line));
    else
        tell(std::cerr, line);
}

void RunReport::planned(const std::string& file, const CsvPlan& plan) const {
    for (const std::string& line : plan.warnings) warning(file + ": " + line);
    if (o_.quiet) return;
    for (const PlannedColumn& column : plan.columns) {
        if (o_.summary_json)
            tell_json(json_stream(), summary_json(column.decision));
        else
            tell(std::cerr, file + ": " + summary_line(column.decision));
    }
}

std::ostream& RunReport::json_stream() const {
    return o_.output && *o_.output == "-" ? std::cerr : std::cout;
}

std::string RunReport::summary(const CsvPlan& plan) {
    return counted(plan.rows, "row", "rows") + ", " +
           counted(static_cast<std::size_t>(selected_columns(plan.data_set)), "column", "columns") +
           ", " +
           counted(static_cast<std::size_t>(plan.calendar_columns), "date or time column",
                   "date or time columns");
}

std::string RunReport::outcome_line(const CsvPlan& plan, std::optional<std::string> output,
                                    std::size_t files) const {
    RunOutcome r;
    r.input = display_name(o_.dataset ? *o_.dataset : o_.input);
    r.output = std::move(output);
    r.files = files;
    r.rows = plan.rows;
    r.columns = selected_columns(plan.data_set);
    r.calendar_columns = plan.calendar_columns;
    return outcome_json(r);
}

}  // namespace wk3export
