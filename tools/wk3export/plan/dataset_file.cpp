/*
 * Turns the text of a data-set file into a DataSet in two stages: the JSON library builds a
 * document, then data_set walks it and checks the members it reads. A fault in the text is
 * recorded by PositionedParser; a fault of shape is thrown as WrongMember, which carries a path
 * and no position. parse_data_set turns either into an InputError, and for a path it has
 * MemberFinder scan the text again, since the document keeps no offsets.
 */
#include "tools/wk3export/plan/dataset_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace wk3export {
namespace {

using nlohmann::json;

// Takes a byte counted from 1, so 0 or 1 gives the start. In the text a, line break, b, byte 3
// passes the first two and lands on the first column of the next line.
Position position_of_byte(const std::string& text, std::size_t byte) {
    Position at;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

// At the top level `where` is empty and the key stands alone, as in dbcs; below it a dot joins
// them, as in columns[0].type. MemberFinder compares these paths as text, so both must build them
// the same way.
std::string member(const std::string& where, const char* key) {
    return where.empty() ? std::string(key) : where + "." + key;
}

// A member of the wrong shape, named by its path ("columns[0].type"); given
// its position in the text once the document is left.
struct WrongMember {
    std::string where;
    std::string what;
};

[[noreturn]] void wrong(const std::string& where, const std::string& what) {
    throw WrongMember{where, what};
}

// The byte where the value at `target` starts, in text the parser took:
// only the containers on the way to it are entered, so the walk goes no
// deeper than the path.
class MemberFinder {
public:
    MemberFinder(const std::string& text, const std::string& target) : t_(text), target_(target) {}
    // Returns an offset counted from 0, or 0 when nothing matches the target. A finder serves one
    // search, as i_ is not set back.
    std::size_t find() {
        value("");
        return found_;
    }

private:
    bool more() const { return i_ < t_.size(); }
    void blanks() {
        while (more() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n'))
            ++i_;
    }
    std::string string() {
        std::string out;
        ++i_;
        while (more() && t_[i_] != '"') {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) ++i_;
            out += t_[i_++];
        }
        ++i_;
        return out;
    }
    // Passes over one value without recursion, keeping only a depth. For [1,2],3 the first comma
    // is at depth 1 and ignored, the bracket brings the depth back to 0, and the scan stops on the
    // comma after it.
    void skip() {
        int depth = 0;
        bool in_string = false;
        for (; more(); ++i_) {
            const char c = t_[i_];
            if (in_string) {
                if (c == '\\')
                    ++i_;
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closer met at depth 0 belongs to the container around a plain value, as after
                // the 5 in {"a": 5}, and is left for value() to consume.
                if (depth-- == 0) return;
                if (depth == 0) {
                    ++i_;
                    return;
                }
            } else if (c == ',' && depth == 0) {
                return;
            }
        }
    }
    // The value at path `path`, starting at i_.
    void value(const std::string& path) {
        blanks();
        if (path == target_) {
            found_ = i_;
            done_ = true;
            return;
        }
        // The target must begin with the path. This compares text, so a member named col passes
        // for a target in columns; its container is entered for nothing, and the walk still comes
        // out just past its end.
        const bool on_the_way = target_.compare(0, path.size(), path) == 0;
        if (!more() || !on_the_way || (t_[i_] != '{' && t_[i_] != '[')) return skip();
        const bool object = t_[i_++] == '{';
        for (std::size_t n = 0; !done_; ++n) {
            blanks();
            if (!more() || t_[i_] == '}' || t_[i_] == ']') break;
            std::string next = path + "[" + std::to_string(n) + "]";
            if (object) {
                const std::string key = string();
                blanks();
                ++i_;  // ':'
                next = path.empty() ? key : path + "." + key;
            }
            value(next);
            blanks();
            if (more() && t_[i_] == ',') ++i_;
        }
        // Steps past the closer, so that the caller next finds a comma or its own closer. Once the
        // target is found the walk only unwinds.
        if (!done_ && more()) ++i_;
    }

    const std::string& t_;
    const std::string& target_;
    std::size_t i_ = 0;
    std::size_t found_ = 0;
    bool done_ = false;
};

// An absent key gives the fallback, while a null or 8.0 is present and refused. The value is
// tested before the cast to T, so a length of 40000 is refused against the 32767 of int16_t and
// does not wrap.
template <typename T>
T integer(const json& object, const char* key, T fallback, const std::string& where) {
    if (!object.contains(key)) return fallback;
    const json& v = object.at(key);
    if (!v.is_number_integer()) wrong(member(where, key), "expected an integer");
    auto n = v.get<long long>();
    if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
        n > static_cast<long long>(std::numeric_limits<T>::max()))
        wrong(member(where, key), "out of range");
    return static_cast<T>(n);
}

std::string text(const json& object, const char* key, const std::string& fallback,
                 const std::string& where) {
    if (!object.contains(key)) return fallback;
    if (!object.at(key).is_string()) wrong(member(where, key), "expected a string");
    return object.at(key).get<std::string>();
}

bool flag(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return false;
    if (!object.at(key).is_boolean()) wrong(member(where, key), "expected true or false");
    return object.at(key).get<bool>();
}

// The library keeps an object's members sorted by key, so the pairs come out in that order and not
// in the file's.
std::vector<std::pair<std::string, std::string>> string_map(const json& object, const char* key) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!object.contains(key)) return out;
    const json& map = object.at(key);
    if (!map.is_object()) wrong(key, "expected an object of names and texts");
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().is_string()) wrong(std::string(key) + "." + it.key(), "expected a string");
        out.emplace_back(it.key(), it.value().get<std::string>());
    }
    return out;
}

standin::Column column(const json& c, const std::string& where) {
    if (!c.is_object()) wrong(where, "expected a column object");
    standin::Column col;
    col.name = text(c, "name", "", where);
    std::string type = text(c, "type", "N", where);
    if (type != "N" && type != "C")
        wrong(where + ".type", "expected \"N\" (numeric) or \"C\" (character)");
    col.type = type[0];
    col.length = integer<std::int16_t>(c, "length", 8, where);
    col.format = text(c, "format", "", where);
    col.format_type = integer<std::int16_t>(c, "format_type", 0, where);
    // The format byte holds the type in three bits and the decimals in four.
    if (col.format_type < 0 || col.format_type > 7)
        wrong(where + ".format_type", "expected 0 to 7 (7: a special format)");
    col.decimals = integer<std::uint16_t>(c, "decimals", 0, where);
    if (col.decimals > 15) wrong(where + ".decimals", "expected 0 to 15");
    col.special = integer<std::uint16_t>(c, "special", 0, where);
    col.selected = integer<std::int16_t>(c, "selected", 1, where);
    return col;
}

standin::Value numeric_value(const json& v, const std::string& where) {
    if (v.is_null()) return standin::Value::number(std::numeric_limits<double>::quiet_NaN());
    if (v.is_number()) return standin::Value::number(v.get<double>());
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s == "NaN") return standin::Value::number(std::numeric_limits<double>::quiet_NaN());
        if (s == "Infinity") return standin::Value::number(std::numeric_limits<double>::infinity());
        if (s == "-Infinity")
            return standin::Value::number(-std::numeric_limits<double>::infinity());
        // The parser reads a bare -0 as an integer, which has no negative zero; the quoted form
        // keeps the sign.
        if (s == "-0") return standin::Value::number(-0.0);
    }
    wrong(where, "expected a number, null, \"NaN\", \"Infinity\", \"-Infinity\" or \"-0\"");
}

standin::Value character_value(const json& v, const standin::Column& col,
                               const std::string& where) {
    if (v.is_string()) return standin::Value::text(v.get<std::string>(), col.length);
    if (v.is_object() && v.contains("text") && v.contains("length")) {
        std::string t = text(v, "text", "", where);
        const auto length = integer<std::int32_t>(v, "length", 0, where);
        // The host's row holds a value's bytes only up to its column's length:
        // the padding stops there, whatever length the value claims.
        standin::Value value = standin::Value::text(t, std::min<std::int32_t>(length, col.length));
        // The claimed length is stored as read, after the padding was limited: with a column of 8
        // and a claim of 200, text() is given 8 and the value says 200.
        value.length = length;
        return value;
    }
    wrong(where, "expected a string or {\"text\": ..., \"length\": N}");
}

std::vector<standin::Value> row(const json& r, const std::vector<const standin::Column*>& selected,
                                const std::string& where) {
    if (!r.is_array()) wrong(where, "expected an array of values");
    if (r.size() != selected.size())
        wrong(where, "has " + std::to_string(r.size()) + " values for " +
                         std::to_string(selected.size()) + " selected columns");
    std::vector<standin::Value> values;
    for (std::size_t k = 0; k < r.size(); ++k) {
        std::string at = where + "[" + std::to_string(k) + "]";
        values.push_back(selected[k]->type == 'C' ? character_value(r[k], *selected[k], at)
                                                  : numeric_value(r[k], at));
    }
    return values;
}

DataSet data_set(const json& doc) {
    // No path leads to the document itself, so this fixed name is used for it, and parse_data_set
    // turns it back into an empty path.
    if (!doc.is_object()) wrong("the file", "expected a JSON object");
    DataSet ds;
    ds.name = text(doc, "name", "", "");
    ds.filerefs = string_map(doc, "filerefs");
    ds.options = string_map(doc, "options");
    ds.names_row = flag(doc, "header", "");
    ds.dbcs = flag(doc, "dbcs", "");
    ds.rows_expected = integer<std::int32_t>(doc, "rows_expected", -1, "");
    ds.row_cap = integer<std::uint32_t>(doc, "row_cap", 0, "");
    if (doc.contains("columns")) {
        if (!doc.at("columns").is_array()) wrong("columns", "expected an array");
        for (std::size_t i = 0; i < doc.at("columns").size(); ++i)
            ds.columns.push_back(
                column(doc.at("columns")[i], "columns[" + std::to_string(i) + "]"));
    }
    // Columns are read before rows whatever their order in the file, since a cell is checked by
    // its column's type and length. The pointers stay valid because ds.columns no longer grows.
    std::vector<const standin::Column*> selected;
    for (const standin::Column& c : ds.columns)
        if (c.selected == 1) selected.push_back(&c);
    if (doc.contains("rows")) {
        if (!doc.at("rows").is_array()) wrong("rows", "expected an array");
        for (std::size_t i = 0; i < doc.at("rows").size(); ++i)
            ds.rows.push_back(row(doc.at("rows")[i], selected, "rows[" + std::to_string(i) + "]"));
    }
    return ds;
}

// The library's document builder, keeping where and why the text failed: a
// number out of range is refused with its position like any other fault.
class PositionedParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit PositionedParser(json& doc) : json_sax_dom_parser(doc, false) {}
    // sax_parse is a template on the handler's type, so it calls this function and not the one of
    // the base, which this hides; no virtual call is involved.
    bool parse_error(std::size_t byte, const std::string& token,
                     const nlohmann::detail::exception& e) {
        failed = true;
        position = byte;
        if (e.id == 406) {
            message = "number out of range: " + token;
        } else {
            // The library's text opens with its own error id and position, up to the first colon
            // and blank; that part is cut, since the InputError carries a position.
            std::string what = e.what();
            std::string::size_type colon = what.find(": ");
            message =
                "malformed JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
        }
        return false;
    }
    bool failed = false;
    std::size_t position = 0;
    std::string message;
};

}  // namespace

DataSet parse_data_set(const std::string& json_text) {
    json doc;
    PositionedParser parser(doc);
    if (!json::sax_parse(json_text, &parser) || parser.failed)
        throw InputError(position_of_byte(json_text, parser.position), parser.message);
    try {
        return data_set(doc);
    } catch (const WrongMember& e) {
        const std::string path = e.where == "the file" ? std::string() : e.where;
        const std::size_t at = MemberFinder(json_text, path).find();
        // find() counts from 0 and position_of_byte from 1. In {"name": 5} the value is at offset
        // 9, so byte 10 is asked for and nine characters are passed.
        throw InputError(position_of_byte(json_text, at + 1), e.where + ": " + e.what);
    }
}

}  // namespace wk3export
