/* write_wk3's native part: one writer of the C API fed whole columns, its
 * rows in blocks, with every R jump out (an interrupt, an allocation
 * failure) abandoning the writer so that nothing is left at the output. */
#include <math.h>
#include <string.h>

#include <R.h>
#include <Rinternals.h>

#include <kvlwk3/write.h>

#include "kvlwk3db.h"

/* Rows between two looks for an interrupt: a few milliseconds of work. */
#define BLOCK_ROWS 1024

/* As R/columns.R numbers them. A number column with a display format of its
 * own is put a value at a time, so that a format that takes other values is
 * refused at its own column. */
enum {
    KIND_NUMBER = 0,
    KIND_TEXT = 1,
    KIND_DATE = 2,
    KIND_TIME = 3,
    KIND_DATETIME = 4,
    KIND_FORMATTED_NUMBER = 5
};

struct job {
    kvlwk3_writer* writer;
    const char* path;
    SEXP columns; /* a list: doubles for numbers, dates (days), times and datetimes; UTF-8 strings for text */
    const int* kinds;
    SEXP names;   /* UTF-8 */
    SEXP formats; /* NA for the kind's own */
    int ncol;
    R_xlen_t nrow;
    kvlwk3_options options;
    double* block; /* BLOCK_ROWS rows of the number columns, row by row */
    /* The outcome: the C API's status, and the place of the refusal (0: none). */
    int status;
    int column;
    R_xlen_t row;
    int stage; /* 0: opening, 1: a column, 2: a value, 3: finishing */
};

/* Days since 1970-01-01 as a civil date (proleptic Gregorian). */
static void civil_from_days(long z, int* y, int* m, int* d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = (int)(yoe + era * 400 + (*m <= 2));
}

static int put_date(kvlwk3_writer* w, double days) {
    if (ISNAN(days)) return kvlwk3_put_missing(w);
    /* Far outside what a worksheet holds: refused as any other day it lacks. */
    if (!(fabs(days) < 1e7)) return kvlwk3_put_date(w, 0, 1, 1);
    int y, m, d;
    civil_from_days((long)floor(days), &y, &m, &d);
    return kvlwk3_put_date(w, y, m, d);
}

static int put_value(struct job* job, int c, R_xlen_t r) {
    kvlwk3_writer* w = job->writer;
    SEXP column = VECTOR_ELT(job->columns, c);
    if (job->kinds[c] == KIND_TEXT) {
        SEXP s = STRING_ELT(column, r);
        if (s == NA_STRING) return kvlwk3_put_missing(w);
        return kvlwk3_put_text(w, CHAR(s), (size_t)LENGTH(s));
    }
    const double v = REAL(column)[r];
    switch (job->kinds[c]) {
        case KIND_DATE: return put_date(w, v);
        case KIND_TIME: return ISNAN(v) ? kvlwk3_put_missing(w) : kvlwk3_put_time(w, v);
        case KIND_DATETIME: return ISNAN(v) ? kvlwk3_put_missing(w) : kvlwk3_put_datetime(w, v);
        default: return kvlwk3_put_number(w, v);
    }
}

/* The rows [from, to): runs of number columns through put_numbers from the
 * block, the other values one call each. */
static int put_rows(struct job* job, R_xlen_t from, R_xlen_t to, int all_numbers) {
    const int ncol = job->ncol;
    double* block = job->block;
    /* A row of the block has a place for every column; the numbers fill theirs. */
    for (int c = 0; c < ncol; ++c) {
        if (job->kinds[c] != KIND_NUMBER) continue;
        const double* values = REAL(VECTOR_ELT(job->columns, c));
        for (R_xlen_t r = from; r < to; ++r) block[(r - from) * ncol + c] = values[r];
    }
    if (all_numbers) {
        const int s = kvlwk3_put_numbers(job->writer, block, (size_t)(to - from) * (size_t)ncol);
        if (s != KVLWK3_OK) {
            job->row = from + 1;
            job->column = 0;
        }
        return s;
    }
    for (R_xlen_t r = from; r < to; ++r) {
        const double* row = block + (r - from) * ncol;
        for (int c = 0; c < ncol;) {
            int s;
            int end = c + 1;
            if (job->kinds[c] == KIND_NUMBER) {
                while (end < ncol && job->kinds[end] == KIND_NUMBER) ++end;
                s = kvlwk3_put_numbers(job->writer, row + c, (size_t)(end - c));
            } else {
                s = put_value(job, c, r);
            }
            if (s != KVLWK3_OK) {
                /* A run refuses only at its first value (a full sheet): its place is exact. */
                job->row = r + 1;
                job->column = c + 1;
                return s;
            }
            c = end;
        }
    }
    return KVLWK3_OK;
}

static SEXP write_body(void* data) {
    struct job* job = data;
    job->stage = 0;
    job->status = kvlwk3_open(job->path, &job->options, &job->writer);
    if (job->status != KVLWK3_OK) return R_NilValue;
    job->stage = 1;
    int all_numbers = 1;
    for (int c = 0; c < job->ncol; ++c) {
        SEXP format = STRING_ELT(job->formats, c);
        const int text = job->kinds[c] == KIND_TEXT;
        job->status = kvlwk3_add_column(job->writer, CHAR(STRING_ELT(job->names, c)),
                                        text ? KVLWK3_TEXT : KVLWK3_NUMBER, 0,
                                        format == NA_STRING ? NULL : CHAR(format));
        if (job->status != KVLWK3_OK) {
            job->column = c + 1;
            return R_NilValue;
        }
        if (job->kinds[c] != KIND_NUMBER) all_numbers = 0;
    }
    job->stage = 2;
    for (R_xlen_t from = 0; from < job->nrow; from += BLOCK_ROWS) {
        const R_xlen_t to = job->nrow - from < BLOCK_ROWS ? job->nrow : from + BLOCK_ROWS;
        job->status = put_rows(job, from, to, all_numbers);
        if (job->status != KVLWK3_OK) return R_NilValue;
        R_CheckUserInterrupt();
    }
    job->stage = 3;
    kvlwk3_writer* w = job->writer;
    job->writer = NULL; /* finish frees it, whatever the status */
    job->status = kvlwk3_finish(w);
    return R_NilValue;
}

static void write_cleanup(void* data, Rboolean jump) {
    struct job* job = data;
    /* On a jump (an interrupt) and on a refusal alike, nothing is written. */
    (void)jump;
    if (job->writer != NULL) kvlwk3_abandon(job->writer);
    job->writer = NULL;
}

SEXP kvl_write(SEXP path, SEXP columns, SEXP kinds, SEXP names, SEXP formats, SEXP code_page,
               SEXP names_row, SEXP na) {
    struct job job;
    memset(&job, 0, sizeof job);
    job.path = CHAR(STRING_ELT(path, 0));
    job.columns = columns;
    job.kinds = INTEGER(kinds);
    job.names = names;
    job.formats = formats;
    job.ncol = LENGTH(columns);
    job.nrow = job.ncol > 0 ? XLENGTH(VECTOR_ELT(columns, 0)) : 0;
    kvlwk3_options_init(&job.options);
    job.options.code_page = CHAR(STRING_ELT(code_page, 0));
    job.options.names_row = LOGICAL(names_row)[0];
    job.options.missing_as_na = LOGICAL(na)[0];
    const R_xlen_t block_rows = job.nrow < BLOCK_ROWS ? job.nrow : BLOCK_ROWS;
    job.block = (double*)R_alloc((size_t)(block_rows > 0 ? block_rows : 1) * (size_t)(job.ncol > 0 ? job.ncol : 1),
                                 sizeof(double));

    SEXP token = PROTECT(R_MakeUnwindCont());
    R_UnwindProtect(write_body, &job, write_cleanup, &job, token);
    UNPROTECT(1);

    /* status, message, engine status, stage, column, row */
    SEXP out = PROTECT(allocVector(VECSXP, 6));
    SET_VECTOR_ELT(out, 0, ScalarInteger(job.status));
    SET_VECTOR_ELT(out, 1,
                   ScalarString(mkCharCE(job.status != KVLWK3_OK ? kvlwk3_last_message() : "", CE_UTF8)));
    SET_VECTOR_ELT(out, 2, ScalarInteger((int)kvlwk3_engine_status()));
    SET_VECTOR_ELT(out, 3, ScalarInteger(job.stage));
    SET_VECTOR_ELT(out, 4, ScalarInteger(job.column));
    SET_VECTOR_ELT(out, 5, ScalarReal((double)job.row));
    UNPROTECT(1);
    return out;
}
