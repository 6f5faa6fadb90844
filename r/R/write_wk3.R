# The C API's statuses (include/kvlwk3/write.h) that the messages below tell apart.
status_bad_name <- 3L
status_bad_value <- 5L

# The worksheet's limits, as the C API states them: columns, and rows with the names row.
limits <- function() .Call(C_kvl_limits)

sheet_rows <- function(col_names) limits()[[2L]] - as.integer(col_names)

# Row names mean something when they are text (mtcars'); numbers, automatic
# or kept from a subset, only count the rows.
has_row_names <- function(x) is.character(.row_names_info(x, type = 0L))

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
    # Named as write.csv() names the row names' column, and so the tool.
    columns <- c(list(row.names(x)), columns)
    names <- c("", names)
  }
  names <- enc2utf8(as.character(names))
  most <- limits()[[1L]]
  if (length(columns) == 0L) {
    wk3_stop("x has no columns: a worksheet needs at least one", call = call)
  }
  if (length(columns) > most) {
    wk3_stop(sprintf("x has %d columns, and a worksheet holds %d: write them to several files (x[, 1:%d], ...)",
                     length(columns), most, most), call = call)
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

  rows <- nrow(x)
  per_sheet <- sheet_rows(col_names)
  if (rows > per_sheet && !split) {
    wk3_stop(sprintf("x has %d rows, and a worksheet holds %d%s: give split = TRUE to write it as several files (NAME.WK3, NAME_2.WK3, ...), or fewer rows",
                     rows, per_sheet, if (col_names) " below its names row" else ""),
             row = per_sheet + 1L, call = call)
  }
  outcome <- .Call(C_kvl_write, enc2native(path.expand(path)), values, unname(kind_codes[kinds]), names, column_formats,
                   code_page, col_names, identical(na, "NA"), split)
  if (outcome[[1L]] != 0L) stop(refusal(outcome, names, call))
  invisible(outcome[[5L]])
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
    fits <- .Call(C_kvl_format_fits, formats[[k]], kind_codes[[kinds[[j]]]])
    if (fits[[1L]] != 0L) {
      detail <- sub("^(row [0-9]+, )?column [^:]*: ", "", fits[[2L]])
      wk3_stop(sprintf("%s holds %s, and the format %s cannot apply: %s; give a format for %s, or convert the column",
                       column_label(j, name), kind_words[[kinds[[j]]]], formats[[k]], detail,
                       kind_words[[kinds[[j]]]]),
               column = name, status = fits[[1L]], call = call)
    }
    column_formats[[j]] <- formats[[k]]
  }
  column_formats
}

kind_words <- c(number = "numbers", text = "text", date = "dates", time = "times of day",
                datetime = "datetimes")

# A writer's refusal as a condition naming the column, the row and the remedy.
# The C API says "row R, column C (NAME): what" of a value, and
# "column NAME: what" of a column.
refusal <- function(outcome, names, call) {
  status <- outcome[[1L]]
  message <- outcome[[2L]]
  place <- regmatches(message, regexec("^row ([0-9]+), column ([0-9]+) \\(", message))[[1L]]
  row <- NULL
  name <- NULL
  detail <- message
  if (length(place)) {
    row <- as.numeric(place[[2L]])
    j <- as.integer(place[[3L]])
    name <- names[[j]]
    prefix <- sprintf("row %s, column %d (%s): ", place[[2L]], j, name)
    if (startsWith(message, prefix)) detail <- substring(message, nchar(prefix) + 1L)
    where <- sprintf("%s, row %s", column_label(j, name), format(row, scientific = FALSE))
  } else {
    named <- regmatches(message, regexec("^column (.*?): ", message))[[1L]]
    j <- if (length(named)) match(named[[2L]], names) else NA_integer_
    if (!is.na(j)) {
      name <- names[[j]]
      detail <- substring(message, nchar(named[[1L]]) + 1L)
      where <- column_label(j, name)
    } else {
      where <- NULL
    }
  }
  remedy <- ""
  if (status == status_bad_name) {
    remedy <- if (grepl("longer", detail)) ", or give fix_names = TRUE to cut it"
              else if (grepl("twice", detail)) ", or give fix_names = TRUE to number the repeats"
              else ""
  }
  # The remedy in this function's words.
  detail <- sub("give the code page ([^ ]+) to", "give code_page = \"\\1\" to", detail)
  text <- paste0(if (is.null(where)) "" else paste0(where, ": "), detail, remedy)
  wk3_error(text, column = name, row = row, status = status, engine_status = outcome[[3L]],
            call = call)
}
