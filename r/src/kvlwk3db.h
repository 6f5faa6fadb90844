#ifndef KVLWK3DB_R_H
#define KVLWK3DB_R_H

#include <Rinternals.h>

SEXP kvl_write(SEXP path, SEXP columns, SEXP kinds, SEXP names, SEXP formats, SEXP code_page,
               SEXP names_row, SEXP na, SEXP split);
SEXP kvl_format_fits(SEXP format, SEXP kind);
SEXP kvl_limits(void);
SEXP kvl_read_cells(SEXP path, SEXP code_page);
SEXP kvl_cell_kinds(void);

#endif
