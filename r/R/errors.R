# Every refusal is one condition class, carrying where it happened.
wk3_error <- function(message, column = NULL, row = NULL, status = NA_integer_,
                      engine_status = 0L, call = NULL) {
  structure(
    class = c("kvlwk3db_error", "error", "condition"),
    list(message = message, call = call, column = column, row = row,
         status = status, engine_status = engine_status)
  )
}

wk3_stop <- function(...) stop(wk3_error(...))

# "column 3 (Wind)" as the tool says a column.
column_label <- function(index, name) {
  sprintf("column %d (%s)", index, name)
}
