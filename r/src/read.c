/* read_wk3's native part: the cell grid as the C API gives it. */
#include <string.h>

#include <R.h>
#include <Rinternals.h>

#include <kvlwk3/write.h>

#include "kvlwk3db.h"

struct grid {
    char* csv;
    size_t bytes;
};

static SEXP grid_text(void* data) {
    const struct grid* g = data;
    if (g->bytes > (size_t)R_LEN_T_MAX) error("the worksheet's cells are more text than R holds");
    return ScalarString(mkCharLenCE(g->csv, (int)g->bytes, CE_UTF8));
}

/* Also when making R's copy fails: the C API's copy is freed either way. */
static void free_grid(void* data) {
    struct grid* g = data;
    kvlwk3_free(g->csv);
    g->csv = NULL;
}

/* list(status, message, text or NULL) */
SEXP kvl_read_cells(SEXP path, SEXP code_page) {
    struct grid g = {NULL, 0};
    const char* page = isNull(code_page) ? NULL : CHAR(STRING_ELT(code_page, 0));
    const int status = kvlwk3_read_cells(CHAR(STRING_ELT(path, 0)), page, &g.csv, &g.bytes);
    SEXP message = PROTECT(mkCharCE(status == KVLWK3_OK ? "" : kvlwk3_last_message(), CE_UTF8));
    SEXP text = status == KVLWK3_OK ? R_ExecWithCleanup(grid_text, &g, free_grid, &g) : R_NilValue;
    PROTECT(text);
    SEXP out = PROTECT(allocVector(VECSXP, 3));
    SET_VECTOR_ELT(out, 0, ScalarInteger(status));
    SET_VECTOR_ELT(out, 1, ScalarString(message));
    SET_VECTOR_ELT(out, 2, text);
    UNPROTECT(3);
    return out;
}
