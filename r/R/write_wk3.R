# The C API's statuses (include/kvlwk3/write.h) that the messages below tell apart.
status_bad_name <- 3L
status_bad_format <- 4L
status_bad_value <- 5L
status_too_many_columns <- 6L

max_columns <- 256L
max_rows <- 8192L # with the names row

sheet_rows <- function(col_names) if (col_names) max_rows - 1L else max_rows

has_row_names <- function(x) {
  .row_names_info(x, type = 1L) > 0L
}

#' @export
write_wk3 <- function(x, path, col_names = TRUE, na = c("empty", "NA"), split = FALSE,
                      code_page = "CP850", formats = NULL, row_names = NA,
                      fix_names = FALSE) {
  call <- sys.call()
  if (!is.data.frame(x)) {
    wk3_stop("x must be a data frame (or a tibble): give as.data.frame(x)", call = call)
  }
  if (!is.character(path) || length(path) != 1L || is.na(path) || !nzchar(path)) {
    wk3_stop("path must be one file name", call = call)
  }
  na <- match.arg(na)
  flag <- function(value, what) {
    if (!is.logical(value) || length(value) != 1L || is.na(value)) {
      wk3_stop(sprintf("%s must be TRUE or FALSE", what), call = call)
    }
    value
  }
  col_names <- flag(col_names, "col_names")
  split <- flag(split, "split")
  fix_names <- flag(fix_names, "fix_names")
  if (!is.logical(row_names) || length(row_names) != 1L) {
    wk3_stop("row_names must be NA (only meaningful ones), TRUE or FALSE", call = call)
  }
  if (!is.character(code_page) || length(code_page) != 1L || is.na(code_page)) {
    wk3_stop("code_page must be one code page's name, such as \"CP850\"", call = call)
  }

  columns <- as.list(x)
  names <- names(x)
  if (is.null(names)) names <- rep("", length(columns))
  names[is.na(names)] <- "NA"
  if (isTRUE(row_names) || (is.na(row_names) && has_row_names(x))) {
    # As write.csv() names the row names' column, and so the tool.
    columns <- c(list(row.names(x)), columns)
    names <- c("", names)
  }
  names <- enc2utf8(as.character(names))
  if (length(columns) == 0L) {
    wk3_stop("x has no columns: a worksheet needs at least one", call = call)
  }
  if (length(columns) > max_columns) {
    wk3_stop(sprintf("x has %d columns, and a worksheet holds %d: write the columns in several files (x[, 1:%d], ...)",
                     length(columns), max_columns, max_columns), call = call)
  }
  if (fix_names) names <- fix_column_names(names, code_page)

  kinds <- character(length(columns))
  values <- vector("list", length(columns))
  for (j in seq_along(columns)) {
    cv <- tryCatch(column_values(columns[[j]], j, names[[j]]),
                   kvlwk3db_error = function(e) { e$call <- call; stop(e) })
    kinds[[j]] <- cv$kind
    values[[j]] <- cv$values
  }
  column_formats <- unname(default_formats[kinds])
  if (!is.null(formats)) {
    column_formats <- given_formats(formats, names, kinds, column_formats, call)
  }
  codes <- kind_codes[kinds]
  own <- kinds == "number" & !is.na(column_formats)
  codes[own] <- kind_codes[["formatted_number"]]

  rows <- nrow(x)
  per_sheet <- sheet_rows(col_names)
  if (rows > per_sheet && !split) {
    wk3_stop(sprintf("x has %d rows, and a worksheet holds %d below its names row: give split = TRUE to write it as several files (%s)",
                     rows, per_sheet, paste(basename(part_paths(path, 2L)), collapse = ", ")),
             row = per_sheet + 1L, call = call)
  }
  options <- list(code_page = code_page, col_names = col_names, na = identical(na, "NA"))
  if (!split || rows <= per_sheet) {
    target <- part_paths(path, 1L)
    write_part(target, values, unname(codes), names, column_formats, options, 0L, call)
    return(invisible(target))
  }
  invisible(write_parts(path, values, unname(codes), names, column_formats, options, per_sheet, call))
}

# formats: a named character vector or list, a column's name to a display
# format word as wk3export --format takes it.
given_formats <- function(formats, names, kinds, column_formats, call) {
  if (is.list(formats)) formats <- unlist(formats)
  if (!is.character(formats) || is.null(names(formats)) || anyNA(formats) ||
      any(!nzchar(names(formats)))) {
    wk3_stop("formats must name each format's column: c(price = \"fixed.2\", day = \"dd/mm/yy\")",
             call = call)
  }
  for (k in seq_along(formats)) {
    name <- names(formats)[[k]]
    j <- match(name, names)
    if (is.na(j)) {
      wk3_stop(sprintf("formats names the column %s, which x does not have: its columns are %s",
                       name, paste(names, collapse = ", ")), column = name, call = call)
    }
    if (kinds[[j]] == "text") {
      wk3_stop(sprintf("%s holds text, which takes no display format (%s): leave it out of formats or convert the column",
                       column_label(j, name), formats[[k]]), column = name, call = call)
    }
    column_formats[[j]] <- formats[[k]]
  }
  column_formats
}

# What a writer's refusal says, with the column, the row and the remedy.
refusal <- function(outcome, names, kinds, row_offset, call) {
  status <- outcome[[1L]]
  message <- outcome[[2L]]
  stage <- outcome[[4L]]
  j <- outcome[[5L]]
  row <- if (outcome[[6L]] > 0) outcome[[6L]] + row_offset else NULL
  name <- if (j > 0L) names[[j]] else NULL
  where <- if (j > 0L) column_label(j, name) else NULL
  if (!is.null(row)) where <- paste0(if (is.null(where)) "" else paste0(where, ", "), "row ", row)
  # The C API's message names the column by its number: ours says more.
  detail <- sub("^column [0-9]+: ", "", message)
  own <- paste0("column ", name, ": ")
  if (!is.null(name) && startsWith(detail, own)) detail <- substring(detail, nchar(own) + 1L)
  remedy <- ""
  if (status == status_bad_name) {
    remedy <- if (grepl("longer", detail)) ", or give fix_names = TRUE to cut it"
              else if (grepl("twice", detail)) ", or give fix_names = TRUE to number the repeats"
              else ": rename the column, or give code_page = \"CP850//TRANSLIT\" to replace what the code page lacks"
  } else if (status == status_bad_value && grepl("code page|no place", detail)) {
    remedy <- ": give code_page = \"CP850//TRANSLIT\" (or another code page) to replace what the code page lacks"
  } else if (status == status_bad_value && stage == 2L && kinds[[j]] == kind_codes[["formatted_number"]]) {
    remedy <- ": its display format takes other values than numbers; give a number format or convert the column"
  } else if (status == status_bad_value && grepl("no day a worksheet holds", detail)) {
    remedy <- ": keep dates between 1900-01-01 and 2099-12-31 (or write the column as text with as.character())"
  } else if (status == status_bad_format) {
    remedy <- ""
  }
  text <- paste0(if (is.null(where)) "" else paste0(where, ": "), detail, remedy)
  wk3_error(text, column = name, row = row, status = status,
            engine_status = outcome[[3L]], call = call)
}

write_part <- function(target, values, codes, names, column_formats, options, row_offset, call) {
  outcome <- .Call(C_kvl_write, target, values, codes, names, column_formats,
                   options$code_page, options$col_names, options$na)
  if (outcome[[1L]] != 0L) stop(refusal(outcome, names, codes, row_offset, call))
  invisible(target)
}
