# A worksheet's cells, each column typed by the kinds of its cells.

#' @export
read_wk3 <- function(path, col_names = TRUE) {
  call <- sys.call()
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    wk3_stop("path must be one file name", call = call)
  }
  if (!is.logical(col_names) || length(col_names) != 1L || is.na(col_names)) {
    wk3_stop("col_names must be TRUE or FALSE", call = call)
  }
  got <- .Call(C_kvl_read_cells, enc2native(path.expand(path)), NULL)
  if (got[[1L]] != 0L) {
    wk3_stop(paste0(got[[2L]], ": give the path of a WK3 file"), status = got[[1L]], call = call)
  }
  cells <- got[[3L]]
  names(cells) <- c("kind", "row", "column", "number", "text")
  kinds <- .Call(C_kvl_cell_kinds)
  width <- if (length(cells$column)) max(cells$column) + 1L else 0L
  first <- if (col_names) 1L else 0L
  height <- if (length(cells$row)) max(max(cells$row) + 1L - first, 0L) else 0L

  header <- rep("", width)
  if (col_names) {
    top <- which(cells$row == 0L)
    header[cells$column[top] + 1L] <- cell_text(cells, top, kinds)
  } else {
    header <- paste0("X", seq_len(width))
  }
  # Each column's cells, found in one pass over them all.
  body <- which(cells$row >= first)
  by_column <- split(body, factor(cells$column[body], levels = seq_len(width) - 1L))
  out <- vector("list", width)
  for (j in seq_len(width)) {
    here <- by_column[[j]]
    out[[j]] <- typed_column(cells, here, cells$row[here] - first + 1L, height, kinds)
  }
  names(out) <- header
  structure(out, class = "data.frame", row.names = .set_row_names(height))
}

# A column of `height` rows from the cells chosen by `here`, at rows `at`.
typed_column <- function(cells, here, at, height, kinds) {
  kind <- cells$kind[here]
  present <- kind != kinds[["na"]]
  found <- unique(kind[present])
  fill <- function(values, template) {
    out <- template[rep(NA_integer_, height)]
    out[at[present]] <- values[present]
    out
  }
  number <- cells$number[here]
  if (!length(found)) return(rep(NA, height))
  if (identical(found, kinds[["number"]])) return(fill(number, NA_real_))
  if (identical(found, kinds[["label"]])) return(fill(cells$text[here], NA_character_))
  if (identical(found, kinds[["date"]])) return(fill(as.Date(number, origin = "1970-01-01"), as.Date(NA)))
  if (all(found %in% c(kinds[["date"]], kinds[["datetime"]]))) {
    # A datetime at midnight reads as a date: the column's others say which it is.
    seconds <- ifelse(kind == kinds[["date"]], number * 86400, number)
    return(fill(.POSIXct(seconds, tz = "UTC"), .POSIXct(NA_real_, tz = "UTC")))
  }
  if (identical(found, kinds[["time"]])) {
    seconds <- fill(number, NA_real_)
    if (requireNamespace("hms", quietly = TRUE)) return(hms::as_hms(seconds))
    return(seconds)
  }
  # Cells of several kinds: the column is text, each cell as wk3dump --cells shows it.
  fill(cell_text(cells, here, kinds), NA_character_)
}

# Each chosen cell as text: labels as they are, numbers as R prints them in
# full, dates and times in ISO form.
cell_text <- function(cells, here, kinds) {
  kind <- cells$kind[here]
  number <- cells$number[here]
  text <- cells$text[here]
  is <- function(k) kind == kinds[[k]]
  text[is("number")] <- format_number(number[is("number")])
  text[is("date")] <- format(as.Date(number[is("date")], origin = "1970-01-01"))
  text[is("datetime")] <- format(.POSIXct(number[is("datetime")], tz = "UTC"), "%Y-%m-%d %H:%M:%OS3")
  text[is("time")] <- format(.POSIXct(number[is("time")], tz = "UTC"), "%H:%M:%OS3")
  text[is("na")] <- NA_character_
  text
}

format_number <- function(x) vapply(x, function(v) format(v, digits = 15), "")
