/* write_wk3's native part: one writer of the C API fed whole columns a block
 * of rows at a time (kvlwk3_put_rows), with every R jump out (an interrupt,
 * an allocation failure) abandoning the writer, so that nothing is left at
 * the output. */
#include <stdlib.h>
#include <string.h>

#include <R.h>
#include <Rinternals.h>

#include <kvlwk3/write.h>

#include "kvlwk3db.h"

/* Rows between two looks for an interrupt: about a millisecond of work. */
#define BLOCK_ROWS 1024

/* As R/columns.R numbers them: text, or doubles as put_rows reads them for
 * the column's format (numbers, days, seconds of the day, seconds since 1970). */
#define KIND_TEXT 1

struct job {
    kvlwk3_writer* writer;
    const char* path;
    SEXP columns; /* a list: a character vector (UTF-8) for text, doubles for the others */
    const int* kinds;
    SEXP names;   /* UTF-8 */
    SEXP formats; /* NA for the kind's own */
    int ncol;
    R_xlen_t nrow;
    kvlwk3_options options;
    kvlwk3_column_values* values; /* R_alloc'd: one per column */
    size_t* offsets;              /* R_alloc'd: BLOCK_ROWS + 1 per column */
    unsigned char* missing;       /* R_alloc'd: BLOCK_ROWS per column */
    char* text;                   /* malloc'd, freed by the clean-up: a block's labels */
    size_t text_size;
    size_t parts;
    int status;
    int stage; /* 0: opening, 1: a column, 2: a value, 3: finishing */
};

/* The block's labels of every text column, one after the other in job->text. */
static int gather_text(struct job* job, R_xlen_t from, R_xlen_t to) {
    size_t bytes = 0;
    for (int c = 0; c < job->ncol; ++c) {
        if (job->kinds[c] != KIND_TEXT) continue;
        SEXP column = VECTOR_ELT(job->columns, c);
        for (R_xlen_t r = from; r < to; ++r) {
            SEXP s = STRING_ELT(column, r);
            if (s != NA_STRING) bytes += (size_t)LENGTH(s);
        }
    }
    if (bytes > job->text_size || job->text == NULL) {
        char* grown = realloc(job->text, bytes > 0 ? bytes : 1);
        if (grown == NULL) return KVLWK3_NO_MEMORY;
        job->text = grown;
        job->text_size = bytes;
    }
    size_t at = 0;
    for (int c = 0; c < job->ncol; ++c) {
        if (job->kinds[c] != KIND_TEXT) continue;
        SEXP column = VECTOR_ELT(job->columns, c);
        size_t* offsets = job->offsets + (size_t)c * (BLOCK_ROWS + 1);
        unsigned char* missing = job->missing + (size_t)c * BLOCK_ROWS;
        const size_t start = at;
        offsets[0] = 0;
        for (R_xlen_t r = from; r < to; ++r) {
            SEXP s = STRING_ELT(column, r);
            const size_t k = (size_t)(r - from);
            missing[k] = s == NA_STRING;
            if (!missing[k]) {
                memcpy(job->text + at, CHAR(s), (size_t)LENGTH(s));
                at += (size_t)LENGTH(s);
            }
            offsets[k + 1] = at - start;
        }
        job->values[c].text = job->text + start;
        job->values[c].offsets = offsets;
        job->values[c].missing = missing;
    }
    return KVLWK3_OK;
}

static int put_block(struct job* job, R_xlen_t from, R_xlen_t to, int any_text) {
    if (any_text) {
        const int s = gather_text(job, from, to);
        if (s != KVLWK3_OK) return s;
    }
    for (int c = 0; c < job->ncol; ++c)
        if (job->kinds[c] != KIND_TEXT)
            job->values[c].numbers = REAL(VECTOR_ELT(job->columns, c)) + from;
    return kvlwk3_put_rows(job->writer, (size_t)(to - from), job->values);
}

static SEXP write_body(void* data) {
    struct job* job = data;
    job->status = kvlwk3_open(job->path, &job->options, &job->writer);
    if (job->status != KVLWK3_OK) return R_NilValue;
    job->stage = 1;
    int any_text = 0;
    for (int c = 0; c < job->ncol; ++c) {
        SEXP format = STRING_ELT(job->formats, c);
        const int text = job->kinds[c] == KIND_TEXT;
        job->status = kvlwk3_add_column(job->writer, CHAR(STRING_ELT(job->names, c)),
                                        text ? KVLWK3_TEXT : KVLWK3_NUMBER, 0,
                                        format == NA_STRING ? NULL : CHAR(format));
        if (job->status != KVLWK3_OK) return R_NilValue;
        any_text |= text;
    }
    job->stage = 2;
    for (R_xlen_t from = 0; from < job->nrow; from += BLOCK_ROWS) {
        const R_xlen_t to = job->nrow - from < BLOCK_ROWS ? job->nrow : from + BLOCK_ROWS;
        job->status = put_block(job, from, to, any_text);
        if (job->status != KVLWK3_OK) return R_NilValue;
        R_CheckUserInterrupt();
    }
    job->stage = 3;
    job->parts = kvlwk3_parts(job->writer);
    kvlwk3_writer* w = job->writer;
    job->writer = NULL; /* finish frees it, whatever the status */
    job->status = kvlwk3_finish(w);
    return R_NilValue;
}

/* After a refusal and on a jump (an interrupt) alike: nothing is written. */
static void write_cleanup(void* data, Rboolean jump) {
    struct job* job = data;
    (void)jump;
    kvlwk3_abandon(job->writer);
    job->writer = NULL;
    free(job->text);
    job->text = NULL;
}

/* The files written: the parts' names as the writer gives them. */
static SEXP written(const struct job* job) {
    const size_t parts = job->parts > 0 ? job->parts : 1;
    SEXP out = PROTECT(allocVector(STRSXP, (R_xlen_t)parts));
    for (size_t k = 0; k < parts; ++k) {
        char* name = NULL;
        if (kvlwk3_part_name(job->path, k + 1, &name) == KVLWK3_OK) {
            SET_STRING_ELT(out, (R_xlen_t)k, mkCharCE(name, CE_UTF8));
            kvlwk3_free(name);
        } else {
            SET_STRING_ELT(out, (R_xlen_t)k, mkCharCE(job->path, CE_UTF8));
        }
    }
    UNPROTECT(1);
    return out;
}

SEXP kvl_write(SEXP path, SEXP columns, SEXP kinds, SEXP names, SEXP formats, SEXP code_page,
               SEXP names_row, SEXP na, SEXP split) {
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
    job.options.split = LOGICAL(split)[0];
    const size_t ncol = job.ncol > 0 ? (size_t)job.ncol : 1;
    job.values = (kvlwk3_column_values*)R_alloc(ncol, sizeof(kvlwk3_column_values));
    memset(job.values, 0, ncol * sizeof(kvlwk3_column_values));
    job.offsets = (size_t*)R_alloc(ncol * (BLOCK_ROWS + 1), sizeof(size_t));
    job.missing = (unsigned char*)R_alloc(ncol * BLOCK_ROWS, 1);

    SEXP token = PROTECT(R_MakeUnwindCont());
    R_UnwindProtect(write_body, &job, write_cleanup, &job, token);

    /* status, message, engine status, stage, files */
    SEXP out = PROTECT(allocVector(VECSXP, 5));
    SET_VECTOR_ELT(out, 0, ScalarInteger(job.status));
    SET_VECTOR_ELT(
        out, 1,
        ScalarString(mkCharCE(job.status != KVLWK3_OK ? kvlwk3_last_message() : "", CE_UTF8)));
    SET_VECTOR_ELT(out, 2, ScalarInteger((int)kvlwk3_engine_status()));
    SET_VECTOR_ELT(out, 3, ScalarInteger(job.stage));
    SET_VECTOR_ELT(out, 4, job.status == KVLWK3_OK ? written(&job) : R_NilValue);
    UNPROTECT(2);
    return out;
}

/* Whether a display format takes values of an R column's kind: a writer
 * with that one column is given one value and abandoned, nothing written. */
SEXP kvl_format_fits(SEXP format, SEXP kind) {
    kvlwk3_writer* w = NULL;
    int status = kvlwk3_open("format-probe", NULL, &w);
    if (status == KVLWK3_OK)
        status = kvlwk3_add_column(w, "probe",
                                   INTEGER(kind)[0] == KIND_TEXT ? KVLWK3_TEXT : KVLWK3_NUMBER, 0,
                                   CHAR(STRING_ELT(format, 0)));
    if (status == KVLWK3_OK) {
        switch (INTEGER(kind)[0]) {
            case 2: status = kvlwk3_put_date(w, 2000, 1, 1); break;
            case 3: status = kvlwk3_put_time(w, 0); break;
            case 4: status = kvlwk3_put_datetime(w, 0); break;
            case KIND_TEXT: status = kvlwk3_put_text(w, "", 0); break;
            default: status = kvlwk3_put_number(w, 0); break;
        }
    }
    kvlwk3_abandon(w); /* before R allocates, which may jump */
    SEXP out = PROTECT(allocVector(VECSXP, 2));
    SET_VECTOR_ELT(out, 0, ScalarInteger(status));
    SET_VECTOR_ELT(
        out, 1, ScalarString(mkCharCE(status != KVLWK3_OK ? kvlwk3_last_message() : "", CE_UTF8)));
    UNPROTECT(1);
    return out;
}

/* The worksheet's limits as the C API states them. */
SEXP kvl_limits(void) {
    SEXP out = PROTECT(allocVector(INTSXP, 2));
    INTEGER(out)[0] = KVLWK3_MAX_COLUMNS;
    INTEGER(out)[1] = KVLWK3_MAX_ROWS;
    UNPROTECT(1);
    return out;
}
