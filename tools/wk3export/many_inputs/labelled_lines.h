// A line one file's run printed, as a run over several files shows it: the
// input's name on every line, so lines of different files can be told apart.
#pragma once

#include <string>

namespace wk3export {

// A line that begins with the input's name and a colon (the column summary,
// warnings, faults in the input) as it is; "wk3export: what" as
// "wk3export: INPUT: what"; a JSON summary object with "file" as its first
// member; any other line (the file written) after "INPUT: ". The name is
// shown with its control characters escaped (common::escaped_controls), as
// the run shows it; in JSON each byte that is no part of a UTF-8 character
// as \udc80 to \udcff.
std::string labelled_line(const std::string& input, const std::string& line);

}  // namespace wk3export
