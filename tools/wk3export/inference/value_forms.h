// The two choices the command line makes of how values are written.
#pragma once

namespace wk3export {

// Which character separates the decimals; the other of '.' and ',' groups thousands.
enum class DecimalSeparator { point, comma };

// The order of day, month and year in dates that are not ISO 8601.
enum class DateOrder { ymd, dmy, mdy };

}  // namespace wk3export
