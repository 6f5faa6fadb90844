#include "tools/wk3export/output/json_report.h"

#include <nlohmann/json.hpp>

namespace wk3export {
namespace {

using Json = nlohmann::ordered_json;

// Names come from the file: bytes that are no UTF-8 are replaced.
std::string line(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json text_or_null(const std::string& text) { return text.empty() ? Json() : Json(text); }

}  // namespace

std::string dialect_json(const std::string& encoding, const std::string& encoding_found,
                         const Dialect& d, bool decimal_comma) {
    Json j = Json::object();
    j["encoding"] = encoding;
    j["encoding_found"] = text_or_null(encoding_found);
    j["delimiter"] = std::string(1, d.delimiter);
    j["delimiter_found"] = d.delimiter_found;
    j["decimal_comma"] = decimal_comma;
    j["decimal_comma_found"] = d.decimal_comma_found;
    j["lines_skipped"] = d.preamble.lines;
    j["row_names"] = d.row_names == RowNames::short_header ? Json("header one name short")
                     : d.row_names == RowNames::unnamed    ? Json("empty name")
                                                           : Json();
    Json out = Json::object();
    out["dialect"] = j;
    return line(out);
}

std::string warning_json(const std::string& text) {
    Json j = Json::object();
    j["warning"] = text;
    return line(j);
}

std::string part_json(const std::string& path, std::size_t rows) {
    Json j = Json::object();
    j["part"] = path;
    j["rows"] = rows;
    return line(j);
}

std::string removed_json(const std::string& path) {
    Json j = Json::object();
    j["removed"] = path;
    return line(j);
}

std::string outcome_json(const RunOutcome& o) {
    Json j = Json::object();
    j["input"] = o.input;
    j["output"] = o.output ? Json(*o.output) : Json();
    if (o.files != 1) j["files"] = o.files;
    j["rows"] = o.rows;
    j["columns"] = o.columns;
    j["calendar_columns"] = o.calendar_columns;
    return line(j);
}

}  // namespace wk3export
