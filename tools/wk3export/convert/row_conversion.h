// The second pass over a CSV file: one record's values in the host's form,
// written into one row that is reused from record to record.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/encoding/text_encoding.h"
#include "host/data_model.h"
#include "tools/wk3export/inference/column_inference.h"
#include "tools/wk3export/inference/date_format.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/pipeline/cell_spool.h"

namespace wk3export {

// What one column's values become, decided by the first pass.
struct ColumnPlan {
    ColumnType type = ColumnType::numeric;  // character: labels of `width` bytes
    std::size_t width = 0;
    std::string name;                               // as the CSV has it, for messages
    std::size_t field = 0;                          // the index of its field in the records
    std::shared_ptr<const DateFormat> date_format;  // the form its values have, if named
    bool unquoted_markers_missing = false;          // a text column's unquoted markers are missing
};

// How the values are written, as the command line says.
struct ValueForms {
    DecimalSeparator decimal = DecimalSeparator::point;
    DateForms order = {};
    const MissingMarkers* markers = &MissingMarkers::standard();
};

// Told of each label cut to what a label holds, as a warning naming its field.
using WarningSink = std::function<void(const InputError&)>;

class RowConverter {
public:
    RowConverter(std::vector<ColumnPlan> plans, ValueForms forms, const TextEncoder& encoder,
                 WarningSink warn);

    // The record's values into `row` (one per column, sized here once); the
    // fields a short record lacks are missing values. Throws InputError when
    // a value no longer fits its column: the file changed since the first pass.
    void convert(const Record& record, std::vector<standin::Value>& row) const;
    // The same of record i as the spool kept it, `raw` its bytes read again;
    // `record` is scratch, rebuilt here for the fields kept as texts. Every
    // field kept as a number is in a column of numbers.
    void convert_kept(const CellSpool& spool, std::size_t i, std::string_view raw, Record& record,
                      std::vector<standin::Value>& row) const;

private:
    void size_row(std::vector<standin::Value>& row) const;
    // Field k of the record, or a missing value beyond the `present` fields.
    void convert_field(const Record& record, std::size_t k, std::size_t present,
                       standin::Value& v) const;
    double numeric_value(const ColumnPlan& plan, const Record& record, std::size_t k) const;

    std::vector<ColumnPlan> plans_;
    ValueForms forms_;
    const TextEncoder& encoder_;
    WarningSink warn_;
};

}  // namespace wk3export
