#include "tools/wk3export/plan/calendar_columns.h"

#include <string_view>

#include "engine/host_layout.h"
#include "wk3/format_names.h"

namespace wk3export {

bool calendar_format_name(const std::string& format) {
    // As the descriptor holds it: cut to its width, trailing blanks dropped.
    std::string_view name(format);
    name = name.substr(0, wk3::layout::descriptor::format_width);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    auto listed = [&](const auto& list) {
        for (const wk3::format_entry& e : list)
            if (name == std::string_view(e.padded, e.length)) return true;
        return false;
    };
    return listed(wk3::wk3_date_formats) || listed(wk3::wk3_time_formats) ||
           listed(wk3::wk3_datetime_formats);
}

int calendar_columns(const DataSet& ds) {
    int n = 0;
    for (const standin::Column& c : ds.columns)
        if (c.selected == 1 && c.type == 'N' && calendar_format_name(c.format)) ++n;
    return n;
}

}  // namespace wk3export
