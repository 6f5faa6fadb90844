/* The native routines, registered so that R finds them by name only here. */
#include <stdlib.h>

#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include "kvlwk3db.h"

static const R_CallMethodDef call_methods[] = {{"kvl_write", (DL_FUNC)&kvl_write, 9},
                                               {"kvl_format_fits", (DL_FUNC)&kvl_format_fits, 2},
                                               {"kvl_limits", (DL_FUNC)&kvl_limits, 0},
                                               {"kvl_read_cells", (DL_FUNC)&kvl_read_cells, 2},
                                               {"kvl_cell_kinds", (DL_FUNC)&kvl_cell_kinds, 0},
                                               {NULL, NULL, 0}};

void R_init_kvlwk3db(DllInfo* info) {
    R_registerRoutines(info, NULL, call_methods, NULL, NULL);
    R_useDynamicSymbols(info, FALSE);
    R_forceSymbols(info, TRUE);
}
