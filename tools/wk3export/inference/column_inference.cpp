#include "tools/wk3export/inference/column_inference.h"

namespace wk3export {
namespace {

// In the order of preference when several fit every value.
constexpr ColumnType candidates[] = {ColumnType::numeric, ColumnType::date, ColumnType::time,
                                     ColumnType::datetime};

bool percent_or_currency(NumberStyle s) {
    return s == NumberStyle::percent || s == NumberStyle::currency;
}

}  // namespace

// Style and decimals are updated only after every test has passed, so a refused value leaves them
// as they were.
bool ColumnInference::number_fits(std::string_view v) {
    if (leading_zero(v) || inexact_integer(v)) return false;
    auto n = written_number_form(v, decimal_);
    if (!n) return false;
    if (numbers_seen_) {
        // Percent or currency on either side demands the same style on both: 5% followed by 5 is
        // refused. Plain and grouped numbers mix freely.
        bool uniform = percent_or_currency(n->style) || percent_or_currency(style_)
                           ? n->style == style_
                           : true;
        if (!uniform) return false;
    }
    // The first number sets the style, and a later grouped one turns plain into grouped. A plain
    // number after that does not turn it back, so the order of the two does not matter.
    if (!numbers_seen_ || n->style == NumberStyle::grouped) style_ = n->style;
    numbers_seen_ = true;
    if (n->decimals > decimals_) decimals_ = n->decimals;
    return true;
}

unsigned ColumnInference::rule_out(std::string_view value) {
    ++values_;
    unsigned before = left_;
    if ((left_ & bit(ColumnType::numeric)) && !number_fits(value))
        left_ &= ~bit(ColumnType::numeric);
    if ((left_ & bit(ColumnType::date)) && !parse_date(value, order_))
        left_ &= ~bit(ColumnType::date);
    if ((left_ & bit(ColumnType::time)) && !parse_time(value)) left_ &= ~bit(ColumnType::time);
    if ((left_ & bit(ColumnType::datetime)) && !parse_datetime(value, order_))
        left_ &= ~bit(ColumnType::datetime);
    if ((left_ & bit(ColumnType::date) << shape_shift) && !date_shaped(value, order_))
        left_ &= ~(bit(ColumnType::date) << shape_shift);
    if ((left_ & bit(ColumnType::datetime) << shape_shift) && !datetime_shaped(value, order_))
        left_ &= ~(bit(ColumnType::datetime) << shape_shift);
    if (left_ & (dmy_bit | mdy_bit)) {
        const int pivot = order_.century_pivot;
        // Datetimes too: a day-first moment is as much a matter of the order.
        const DateForms ymd{DateOrder::ymd, pivot}, dmy{DateOrder::dmy, pivot},
            mdy{DateOrder::mdy, pivot};
        if (!date_shaped(value, ymd) && !datetime_shaped(value, ymd)) ordered_date_seen_ = true;
        if (!parse_date(value, dmy) && !parse_datetime(value, dmy)) left_ &= ~dmy_bit;
        if (!parse_date(value, mdy) && !parse_datetime(value, mdy)) left_ &= ~mdy_bit;
    }
    if (!two_digit_years_ && (left_ & (bit(ColumnType::date) | bit(ColumnType::datetime))))
        two_digit_years_ = two_digit_year(value, order_);
    numbers_only_ = numbers_only();
    unsigned types = bit(ColumnType::numeric) | bit(ColumnType::date) | bit(ColumnType::time) |
                     bit(ColumnType::datetime);
    return (before & ~left_) & types;
}

// Where both started with the same types and style, the end state of `to` is also the end state
// here and is copied; without that precondition the copy could bring back types already ruled out.
// Counts grow by the difference: from 10 values to 25 adds 15.
void ColumnInference::add_run(const ColumnInference& from, const ColumnInference& to) {
    left_ = to.left_;
    style_ = to.style_;
    numbers_seen_ = to.numbers_seen_;
    numbers_only_ = to.numbers_only_;
    if (to.decimals_ > decimals_) decimals_ = to.decimals_;
    values_ += to.values_ - from.values_;
    ordered_date_seen_ = ordered_date_seen_ || to.ordered_date_seen_;
    two_digit_years_ = two_digit_years_ || to.two_digit_years_;
}

ColumnType ColumnInference::type() const {
    for (ColumnType type : candidates)
        if (left_ & bit(type)) return type;
    return ColumnType::character;
}

bool ColumnInference::shaped_but_not_real(ColumnType calendar) const {
    if (calendar != ColumnType::date && calendar != ColumnType::datetime) return false;
    return values_ > 0 && !(left_ & bit(calendar)) && (left_ & bit(calendar) << shape_shift);
}

bool ColumnInference::dates_in(DateOrder order) const {
    // With ISO dates alone there is no day-month order to suggest.
    if (values_ == 0 || !ordered_date_seen_) return false;
    if (order == DateOrder::dmy) return left_ & dmy_bit;
    if (order == DateOrder::mdy) return left_ & mdy_bit;
    return false;
}

}  // namespace wk3export
