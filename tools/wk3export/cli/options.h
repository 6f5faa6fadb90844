// The command line of wk3export.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/usage_error.h"
#include "tools/wk3export/inference/missing_markers.h"
#include "tools/wk3export/inference/value_forms.h"
#include "tools/wk3export/input/dialect_sniffer.h"

namespace wk3export {

using Assignments = std::vector<std::pair<std::string, std::string>>;  // NAME=VALUE, in order

struct Options {
    bool help = false;
    bool version = false;
    bool quiet = false;
    bool dry_run = false;       // read and check the input, write nothing
    bool summary_json = false;  // --summary json: a JSON object per column
    char delimiter = ',';       // -d; else tab for .tsv and .tab, ';' with --decimal-comma
    bool delimiter_given = false;
    DecimalSeparator decimal = DecimalSeparator::point;
    DateOrder date_order = DateOrder::ymd;
    int century_pivot = default_century_pivot;  // the first of the years two digits name
    bool ragged = false;                        // short rows padded with missing values
    std::optional<std::size_t> skip;            // --skip N: lines above the header
    std::optional<char> comment;                // --comment C: lines above it starting with C
    // Decided by the dialect step (input/dialect_sniffer.h), with the
    // delimiter and the decimal separator above:
    Preamble preamble;                     // the bytes and lines above the header
    RowNames row_names = RowNames::none;   // a nameless first column, named row_names
    bool input_header = true;              // the first line holds the column names
    bool names_row = true;                 // the worksheet's first row holds them
    bool na = false;                       // missing numbers as NA cells, not empty ones
    bool announce_rows = true;             // the row count told to the engine before the rows
    bool split = false;                    // more rows than a worksheet holds: several files
    std::optional<std::size_t> row_limit;  // --max-rows: keep the first N rows
    bool sync = true;          // the finished file forced to the disk before it replaces the target
    Assignments host_options;  // --host-option
    Assignments types;         // --type COL=N|C
    Assignments formats;       // --format COL=FMT
    Assignments date_formats;  // --date-format [COL=]FORMAT, COL empty for every column
    Assignments filerefs;      // --fileref NAME=PATH
    std::vector<std::string> columns;   // --columns LIST, each as typed
    std::vector<std::string> excluded;  // --exclude LIST, each as typed
    Assignments renames;                // --rename OLD=NEW
    bool fix_names = false;             // names cut to fit and repeats numbered
    std::optional<std::string> encoding;
    std::optional<std::string> input_encoding;
    std::optional<std::string> engine;
    std::optional<std::string> dataset;
    std::optional<MissingMarkers> missing;  // --missing; else the standard set
    std::string input;                      // "-" for standard input
    std::optional<std::string> output;      // the OUTPUT operand or -o
    std::optional<std::string> output_dir;  // -O: every operand an input, written to DIR
    std::vector<std::string> inputs;        // with -O, every operand in order
    unsigned jobs = 1;                      // -j: files converted at once

    DateForms date_forms() const { return {date_order, century_pivot}; }
    const MissingMarkers& markers() const {
        return missing ? *missing : MissingMarkers::standard();
    }
};

// The output name, once: the OUTPUT operand or -o.
void set_output(Options& options, const std::string& name);

// args excludes the program name.
Options parse_options(const std::vector<std::string>& args);

std::string help_text();

}  // namespace wk3export
