// A WK3 file's cells with their kinds, for the typed read entries: each
// number in a date or time format as the day or time it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/encoding/label_decoding.h"
#include "core/reading/wk3_reader.h"

namespace kvlwk3api {

enum class CellKind { number, label, date, datetime, time, na };

struct TypedCell {
    CellKind kind = CellKind::number;
    unsigned row = 0;
    unsigned column = 0;
    double value = 0;   // as kvlwk3_cell's number
    double serial = 0;  // the number as stored
    std::string text;   // a label's, in UTF-8
};

// Row by row, and in a row column by column; a later cell at a place
// replaces an earlier one. code_page "" for the default. Throws Refusal.
std::vector<TypedCell> typed_cells(const std::string& path, const std::string& code_page);

// The records of the file at path, or the Refusal that says why not.
std::vector<wk3dump::Record> records_of(const std::string& path);

// The decoder of labels in code_page ("" for the default), or the Refusal of the name.
std::unique_ptr<wk3dump::LabelDecoder> label_decoder_for(const std::string& code_page);

}  // namespace kvlwk3api
