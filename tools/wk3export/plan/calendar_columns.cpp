#include "tools/wk3export/plan/calendar_columns.h"

#include "core/formats/format_table.h"

namespace wk3export {

bool calendar_format_name(const std::string& format) {
    return calendar_type(values_of_format_name(format));
}

int calendar_columns(const DataSet& ds) {
    int n = 0;
    for (const standin::Column& c : ds.columns)
        if (c.selected == 1 && c.type == 'N' && calendar_format_name(c.format)) ++n;
    return n;
}

}  // namespace wk3export
