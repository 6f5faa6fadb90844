// The engine's serials and the core's calendar, which reads them back, agree
// on every day the worksheet holds.
#include <gtest/gtest.h>

#include "core/calendar/calendar.h"
#include "engine/status.h"
#include "wk3/serial_date.h"

namespace {

using wk3export::CivilDate;

TEST(SerialCalendar, EveryWorksheetDayReadsBackAsTheDayWritten) {
    int checked = 0;
    for (CivilDate date{1900, 1, 1}; wk3export::worksheet_date(date);
         date = wk3export::days_later(date, 1)) {
        double serial = 0;
        ASSERT_EQ(wk3::wk3_date_serial(static_cast<double>(wk3export::host_days(date)), &serial),
                  wk3::status::ok);
        const auto whole = static_cast<std::int64_t>(serial);
        ASSERT_EQ(whole, wk3export::worksheet_serial_day(date))
            << date.year << "-" << date.month << "-" << date.day;
        ASSERT_EQ(wk3export::serial_days_since_1970(whole), wk3export::days_since_1970(date))
            << whole;
        ++checked;
    }
    EXPECT_EQ(checked, 73049);  // 1900-01-01 to 2099-12-31, without the day that never was
}

}  // namespace
