// The choices the command line makes of how values are written.
#pragma once

namespace wk3export {

// Which character separates the decimals; the other of '.' and ',' groups thousands.
enum class DecimalSeparator { point, comma };

// The order of day, month and year in dates that are not ISO 8601.
enum class DateOrder { ymd, dmy, mdy };

// A two-digit year is the year ending in those digits among the hundred from
// the pivot: by default 00-29 are 2000-2029 and 30-99 are 1930-1999.
constexpr int default_century_pivot = 1930;

// How dates are read: the order of numeric dates, and the pivot.
struct DateForms {
    constexpr DateForms(DateOrder o = DateOrder::ymd, int pivot = default_century_pivot)
        : order(o), century_pivot(pivot) {}
    DateOrder order;
    int century_pivot;
};

}  // namespace wk3export
