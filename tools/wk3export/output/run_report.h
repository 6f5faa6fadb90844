// What a run says of itself: in text on standard error and output, or under
// --summary json as one JSON object per line on one stream; a long run's
// progress line on a terminal, which every line said takes away first.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/output/run_progress.h"
#include "tools/wk3export/plan/csv_plan.h"

namespace wk3export {

// An input or data-set path as it is said ("<stdin>" for -).
std::string display_name(const std::string& path);

// One line said: what it quotes (names, values, the system's words) can
// neither end it early nor reach the terminal as a command.
void say(std::ostream& to, const std::string& line);

// "1 row", "2 rows".
std::string counted(std::size_t n, const char* one, const char* many);

class RunReport {
public:
    explicit RunReport(const Options& options) : o_(options) {}

    // The progress line for `file`, where standard error is a terminal and
    // nothing keeps it quiet; null otherwise. It lives as long as this.
    RunProgress* show_progress(const std::string& file, bool worksheet_to_stdout);
    RunProgress* progress() const { return progress_.get(); }

    // A line of text, its control characters escaped as say() does.
    void tell(std::ostream& out, const std::string& line) const;
    // A line of JSON, which escapes its own.
    void tell_json(std::ostream& out, const std::string& line) const;
    // A warning: on standard error, or a JSON line.
    void warning(const std::string& line) const;
    // The plan's warnings of `file`, then what each column became.
    void planned(const std::string& file, const CsvPlan& plan) const;
    // --summary json: everything said of the run on one stream, standard
    // output unless the worksheet goes there.
    std::ostream& json_stream() const;

    // "3 rows, 2 columns, 1 date or time column"
    static std::string summary(const CsvPlan& plan);
    // The run's last word under --summary json.
    std::string outcome_line(const CsvPlan& plan, std::optional<std::string> output,
                             std::size_t files = 1) const;

private:
    const Options& o_;
    std::unique_ptr<RunProgress> progress_;
};

}  // namespace wk3export
