// Which of the input's columns the worksheet gets, and in which order, and
// what a COL of the command line names: a name of the input's (its letters
// without a header line), matched as names are told apart (case and
// trailing blanks aside), or a number counting the input's fields from 1.
// A COL that is the name of one column and the number of another is
// refused: either reading could be the wrong one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/wk3export/cli/options.h"

namespace wk3export {

class InputColumns {
public:
    // `names` as the input has them; `renames` only to say, of a COL that
    // names nothing, that it is a name --rename gives.
    InputColumns(const std::vector<std::string>& names, const Assignments& renames);

    std::size_t width() const { return names_.size(); }
    const std::string& name(std::size_t k) const { return names_[k]; }
    // The index of the column `col` names. Throws UsageError that starts
    // with `context` (the option as typed).
    std::size_t find(const std::string& col, const std::string& context) const;
    // "column 3 (Score)"
    std::string described(std::size_t k) const;
    // What names column k surely: its name, or its number where the name
    // would name another column too.
    std::string col(std::size_t k) const;

private:
    std::vector<std::size_t> named(const std::string& col) const;

    const std::vector<std::string>& names_;
    const Assignments& renames_;
    std::vector<std::string> keys_;
};

struct ColumnSelection {
    std::vector<std::size_t> fields;  // the input's index of each worksheet column
    bool all = true;                  // every column of the input, in its order
    std::size_t input_width = 0;
    std::string chosen_by;  // the option that chose them, when not all
};

// The input's columns that --columns or --exclude keep, all without them.
// Throws UsageError for an item that names no column, a column kept twice,
// none kept, or more than a worksheet holds.
ColumnSelection select_columns(const Options& options, const InputColumns& input);

// Per worksheet column, the value of the COL=VALUE of `list` that names it,
// or null; a COL left empty (--date-format for every column) is passed over.
// Throws UsageError for a COL that names no column or one left out, and for
// a column named twice or two settings for every column.
std::vector<const std::string*> column_settings(const Assignments& list, const char* option,
                                                const InputColumns& input,
                                                const ColumnSelection& selection);

}  // namespace wk3export
