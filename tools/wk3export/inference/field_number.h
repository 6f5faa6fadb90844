// A field read as a number at once, by the value syntax's entry for the form
// most fields have (read_field_number, value_syntax.h): what the survey, the
// spool and the conversion all take, so that each field is read once.
#pragma once

namespace wk3export {

struct FieldNumber {
    double value = 0;     // when `valued`: the number the full syntax reads
    int decimals = -1;    // its decimals as a plain number, or -1: not of the form read at once
    bool valued = false;  // a finite number
    // Of the form read at once, with no zero leading before a digit and, with
    // no decimals, at most 15 bytes: a number a column of numbers takes as it
    // is (ColumnInference::took_number).
    bool plain = false;
};

}  // namespace wk3export
