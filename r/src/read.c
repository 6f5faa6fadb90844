/* read_wk3's native part: the typed cells of the C API, as R vectors. */
#include <limits.h>
#include <string.h>

#include <R.h>
#include <Rinternals.h>

#include <kvlwk3/write.h>

#include "kvlwk3db.h"

struct reading {
    kvlwk3_cells* cells;
    int status;
};

/* list(kind, row, column, number, text): one element a cell. */
static SEXP cell_vectors(void* data) {
    struct reading* r = data;
    const size_t count = kvlwk3_cell_count(r->cells);
    if (count > (size_t)R_XLEN_T_MAX) error("the worksheet holds more cells than R holds");
    const R_xlen_t n = (R_xlen_t)count;
    SEXP out = PROTECT(allocVector(VECSXP, 5));
    SEXP kind = allocVector(INTSXP, n);
    SET_VECTOR_ELT(out, 0, kind);
    SEXP row = allocVector(INTSXP, n);
    SET_VECTOR_ELT(out, 1, row);
    SEXP column = allocVector(INTSXP, n);
    SET_VECTOR_ELT(out, 2, column);
    SEXP number = allocVector(REALSXP, n);
    SET_VECTOR_ELT(out, 3, number);
    SEXP text = allocVector(STRSXP, n);
    SET_VECTOR_ELT(out, 4, text);
    R_xlen_t k = 0;
    kvlwk3_cell cell;
    while (k < n && (r->status = kvlwk3_next_cell(r->cells, &cell)) == KVLWK3_OK) {
        INTEGER(kind)[k] = cell.kind;
        INTEGER(row)[k] = (int)cell.row;
        INTEGER(column)[k] = (int)cell.column;
        REAL(number)[k] = cell.number;
        if (cell.kind == KVLWK3_CELL_LABEL) {
            if (cell.bytes > (size_t)INT_MAX) error("a label longer than R holds");
            SET_STRING_ELT(text, k, mkCharLenCE(cell.text, (int)cell.bytes, CE_UTF8));
        } else {
            SET_STRING_ELT(text, k, NA_STRING);
        }
        ++k;
    }
    if (r->status == KVLWK3_END) r->status = KVLWK3_OK;
    UNPROTECT(1);
    return out;
}

/* Also when R's allocation jumps out: the cells are closed either way. */
static void close_cells(void* data) {
    struct reading* r = data;
    kvlwk3_close_cells(r->cells);
    r->cells = NULL;
}

/* list(status, message, cells or NULL) */
SEXP kvl_read_cells(SEXP path, SEXP code_page) {
    struct reading r = {NULL, KVLWK3_OK};
    const char* page = isNull(code_page) ? NULL : CHAR(STRING_ELT(code_page, 0));
    r.status = kvlwk3_open_cells(CHAR(STRING_ELT(path, 0)), page, &r.cells);
    SEXP cells = R_NilValue;
    if (r.status == KVLWK3_OK)
        cells = R_ExecWithCleanup(cell_vectors, &r, close_cells, &r);
    else
        kvlwk3_close_cells(r.cells);
    PROTECT(cells);
    SEXP message = PROTECT(mkCharCE(r.status == KVLWK3_OK ? "" : kvlwk3_last_message(), CE_UTF8));
    SEXP out = PROTECT(allocVector(VECSXP, 3));
    SET_VECTOR_ELT(out, 0, ScalarInteger(r.status));
    SET_VECTOR_ELT(out, 1, ScalarString(message));
    SET_VECTOR_ELT(out, 2, r.status == KVLWK3_OK ? cells : R_NilValue);
    UNPROTECT(3);
    return out;
}

/* The cell kinds as the C API numbers them. */
SEXP kvl_cell_kinds(void) {
    static const char* names[] = {"number", "label", "date", "datetime", "time", "na"};
    static const int kinds[] = {KVLWK3_CELL_NUMBER,   KVLWK3_CELL_LABEL, KVLWK3_CELL_DATE,
                                KVLWK3_CELL_DATETIME, KVLWK3_CELL_TIME,  KVLWK3_CELL_NA};
    SEXP out = PROTECT(allocVector(INTSXP, 6));
    SEXP labels = PROTECT(allocVector(STRSXP, 6));
    for (int k = 0; k < 6; ++k) {
        INTEGER(out)[k] = kinds[k];
        SET_STRING_ELT(labels, k, mkChar(names[k]));
    }
    setAttrib(out, R_NamesSymbol, labels);
    UNPROTECT(2);
    return out;
}
