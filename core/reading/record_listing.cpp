#include "core/reading/record_listing.h"

#include <cstdio>

#include "common/text.h"
#include "core/reading/body_fields.h"
#include "core/reading/number_text.h"
#include "wk3/record_types.h"

namespace wk3dump {

namespace {

namespace r = wk3::record;
namespace f = wk3::fields;

// Appending in place keeps GCC's -O3 from seeing a temporary `" " + s` that
// it misjudges as an overlapping copy (a false -Wrestrict).
void append_spaced(std::string& text, const std::string& item) {
    if (!text.empty()) text += ' ';
    text += item;
}

std::string hex_bytes(const Record& record) {
    std::string text;
    for (unsigned char b : record.body) append_spaced(text, common::hex(b, 2));
    return "bytes=" + text;
}

// A prefix byte as itself when printable, else escaped.
std::string prefix_text(unsigned char prefix) {
    if (prefix > 0x20 && prefix < 0x7f) return std::string(1, static_cast<char>(prefix));
    return "\\x" + common::hex(prefix, 2);
}

std::string address(const BodyFields& body) {
    return "row=" + std::to_string(body.u16(f::cell::row)) +
           " column=" + std::to_string(body.u8(f::cell::column));
}

std::string bof_fields(const BodyFields& body) {
    return "last_row=" + std::to_string(body.u16(f::bof::last_row)) +
           " last_column=" + std::to_string(body.u8(f::bof::last_column)) +
           " byte16=" + std::to_string(body.u8(f::bof::byte16));
}

std::string column_fields(const BodyFields& body) {
    return "column=" + std::to_string(body.u8(f::column::column)) +
           " last_row=" + std::to_string(body.u16(f::column::last_row));
}

std::string default_width_fields(const BodyFields& body) {
    return "width=" + std::to_string(body.u8(f::default_width::width));
}

// Pairs (column, width) after the leading bytes.
std::string column_widths_fields(const Record& record, const BodyFields& body) {
    constexpr std::size_t pairs = f::column_widths::pairs;
    body.require(pairs);
    if ((body.size() - pairs) % 2 != 0) {
        throw FormatError(record.offset, "COLUMN_WIDTHS body ends inside a (column, width) pair");
    }
    std::string text = "widths=";
    for (std::size_t at = pairs; at < body.size(); at += 2) {
        if (at > pairs) text += ' ';
        text += std::to_string(body.u8(at)) + ':' + std::to_string(body.u8(at + 1));
    }
    return text;
}

// Entries [F, 0, 0, flags]; flags 0x80 adds one count byte of further columns.
std::string format_entries(const Record& record, const BodyFields& body) {
    std::string text = "entries=";
    std::size_t at = f::format::entries;
    while (at < body.size()) {
        if (body.size() - at < 4) {
            throw FormatError(record.offset, "column-format list ends inside an entry");
        }
        if (at > f::format::entries) text += ' ';
        text += "0x" + common::hex(body.u8(at), 2);
        if ((body.u8(at + 3) & 0x80) != 0) {
            text += '+' + std::to_string(body.u8(at + 4));
            at += 5;
        } else {
            at += 4;
        }
    }
    return text;
}

std::string format_fields(const Record& record, const BodyFields& body) {
    switch (body.u8(f::format::form)) {
        case r::format_defaults:
            return "defaults format=0x" + common::hex(body.u8(f::format::default_format), 2) +
                   " prefix=" + prefix_text(body.u8(f::format::default_prefix));
        case r::format_columns: return "columns " + format_entries(record, body);
        case r::format_row:
            return "row rows=" + std::to_string(body.u16(f::format::row)) + ',' +
                   std::to_string(body.u16(f::format::row_before));
        default:
            return "form=" + std::to_string(body.u8(f::format::form)) + ' ' + hex_bytes(record);
    }
}

std::string label_fields(const Record& record, const BodyFields& body) {
    const Cell cell = cells({record}).front();
    return address(body) + " prefix=" + prefix_text(static_cast<unsigned char>(cell.prefix)) +
           " text=" + quoted_text(cell.text);
}

std::string number_fields(const Record& record, const BodyFields& body) {
    return address(body) + " value=" + seventeen_digits(cells({record}).front().number);
}

std::string formula_fields(const Record& record, const BodyFields& body) {
    const Cell cell = cells({record}).front();
    std::string text = address(body) + ' ';
    text += cell.kind == Cell::Kind::na ? "NA" : "value=" + seventeen_digits(cell.number);
    std::string formula;
    for (std::size_t at = f::formula::code; at < body.size(); ++at)
        append_spaced(formula, common::hex(body.u8(at), 2));
    return text + " formula=" + formula;
}

std::string fields(const Record& record) {
    const BodyFields body(record);
    switch (record.type) {
        case r::bof: return bof_fields(body);
        case r::eof: return {};
        case r::column: return column_fields(body);
        case r::default_width: return default_width_fields(body);
        case r::column_widths: return column_widths_fields(record, body);
        case r::format: return format_fields(record, body);
        case r::label: return label_fields(record, body);
        case r::number: return number_fields(record, body);
        case r::formula: return formula_fields(record, body);
        default: return hex_bytes(record);
    }
}

}  // namespace

std::string quoted_text(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            quoted += "\\x" + common::hex(c, 2);
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string record_line(const Record& record) {
    char head[64];
    std::snprintf(head, sizeof head, "%08llx %s %llu",
                  static_cast<unsigned long long>(record.offset), type_name(record.type).c_str(),
                  static_cast<unsigned long long>(record.body.size()));
    const std::string decoded = fields(record);
    return decoded.empty() ? head : std::string(head) + ' ' + decoded;
}

}  // namespace wk3dump
