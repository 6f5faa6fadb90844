// The type of a CSV column, decided from all of its values, one value at a
// time and keeping none of them.
#pragma once

#include <string_view>

#include "core/data_set/column_type.h"
#include "tools/wk3export/inference/missing_markers.h"
#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {

// Numeric when every value that is not missing is a number as people write
// it (so also when all are missing) and none is written as identifiers are:
// a zero before a digit at the start, or an integer of more than 15 digits
// that a number cannot hold exactly (inexact_integer); a column of percentages, or of currency
// amounts, must be all of them. Date, time or datetime when every such value
// has that form; otherwise character.
class ColumnInference {
public:
    explicit ColumnInference(DecimalSeparator decimal = DecimalSeparator::point,
                             DateForms order = {},
                             const MissingMarkers& markers = MissingMarkers::standard())
        : decimal_(decimal), order_(order), markers_(&markers) {}

    // Takes one value into account; returns the types it ruled out, as bits
    // of `bit(type)`.
    unsigned add(std::string_view value) {
        if (took_number(read_field_number(value, decimal_)) || markers_->missing(value)) return 0;
        return add_value(value);
    }
    // add() of a value the caller knows is no missing marker. Inline where
    // nothing is left to rule out, as in a column of text.
    unsigned add_value(std::string_view value) {
        if (left_ == 0) {
            ++values_;
            return 0;
        }
        return rule_out(value);
    }
    // add() of a value, `number` as read_field_number read it, that once only
    // numbers are left can change nothing but the decimals: one read at once
    // and plain (FieldNumber). False, having taken nothing, for any other
    // value or state. Inline, for it is most cells of most files.
    bool took_number(const FieldNumber& number) {
        if (!number.plain || !numbers_only_) return false;
        take_plain_number(number.decimals);
        return true;
    }
    // Whether took_number takes a plain number now, and the taking, for a
    // caller that knows both already.
    bool takes_plain_numbers() const { return numbers_only_; }
    void take_plain_number(int decimals) {
        ++values_;
        if (decimals > decimals_) decimals_ = decimals;
    }
    // Whether the next values would change this as they change `other`: the
    // same types left, number style and numbers seen. What else differs only
    // sums up the values before.
    bool takes_values_as(const ColumnInference& other) const {
        return left_ == other.left_ && style_ == other.style_ &&
               numbers_seen_ == other.numbers_seen_;
    }
    // Takes the values that took `from` to `to` as if they came now, where
    // takes_values_as(from).
    void add_run(const ColumnInference& from, const ColumnInference& to);
    ColumnType type() const;
    // Whether `type` is still possible (character always is).
    bool possible(ColumnType type) const {
        return type == ColumnType::character || (left_ & bit(type));
    }
    static constexpr unsigned bit(ColumnType type) { return 1u << static_cast<unsigned>(type); }

    // How a numeric column's numbers are written: plain, grouped (where
    // plain numbers may mix in), percent or currency; and the most decimals.
    NumberStyle number_style() const { return style_; }
    int decimals() const { return decimals_; }

    // Every value has a date's (a datetime's) form, but some day does not
    // exist: a column that is almost dates.
    bool shaped_but_not_real(ColumnType calendar) const;
    // Every value is a real date in `order`, and some is not ISO: what to
    // suggest for a column that is not dates in the order it was read in.
    bool dates_in(DateOrder order) const;
    bool any_value() const { return values_ > 0; }
    long values() const { return values_; }  // not missing
    // Some date or datetime had a two-digit year (read with the pivot).
    bool two_digit_years() const { return two_digit_years_; }

private:
    static constexpr unsigned shape_shift = 8;  // date and datetime forms, days unchecked
    static constexpr unsigned dmy_bit = 1u << 16, mdy_bit = 1u << 17;

    bool number_fits(std::string_view v);
    unsigned rule_out(std::string_view value);  // add_value() while some type is left
    // Whether only numbers are left, in a style a plain number keeps, with
    // a point for the decimals: what took_number asks, kept by add_value.
    bool numbers_only() const {
        return left_ == bit(ColumnType::numeric) && decimal_ == DecimalSeparator::point &&
               style_ != NumberStyle::percent && style_ != NumberStyle::currency && numbers_seen_;
    }

    DecimalSeparator decimal_;
    DateForms order_;
    const MissingMarkers* markers_;
    unsigned left_ = bit(ColumnType::numeric) | bit(ColumnType::date) | bit(ColumnType::time) |
                     bit(ColumnType::datetime) | bit(ColumnType::date) << shape_shift |
                     bit(ColumnType::datetime) << shape_shift | dmy_bit | mdy_bit;
    NumberStyle style_ = NumberStyle::plain;
    bool numbers_seen_ = false;
    bool numbers_only_ = false;  // numbers_only(), as of the last add_value
    int decimals_ = 0;
    long values_ = 0;
    bool ordered_date_seen_ = false;  // a date not in ISO form
    bool two_digit_years_ = false;
};

}  // namespace wk3export
