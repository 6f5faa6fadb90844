# A worksheet's cells, typed by what each column holds.
iso_date <- "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"
iso_datetime <- "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?$"
iso_time <- "^[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?$"
na_cell <- "#N/A"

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
  # The grid's last line ends in a line break, which read.csv would take for one more row.
  text <- sub("\n$", "", got[[3L]])
  cells <- if (nzchar(text)) {
    utils::read.csv(text = text, header = FALSE, colClasses = "character",
                    na.strings = character(0), check.names = FALSE, encoding = "UTF-8",
                    strip.white = FALSE, quote = "\"", comment.char = "", blank.lines.skip = FALSE)
  } else {
    data.frame()
  }
  for (j in seq_along(cells)) Encoding(cells[[j]]) <- "UTF-8"
  names <- if (col_names && nrow(cells) > 0L) unlist(cells[1L, ], use.names = FALSE) else
    if (ncol(cells)) paste0("X", seq_len(ncol(cells))) else character(0)
  body <- if (col_names && nrow(cells) > 0L) cells[-1L, , drop = FALSE] else cells
  out <- lapply(body, typed_column)
  out <- as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE)
  if (!length(out)) out <- data.frame()
  names(out) <- names
  row.names(out) <- NULL
  out
}

typed_column <- function(x) {
  missing <- x == "" | x == na_cell
  present <- x[!missing]
  if (!length(present)) return(rep(NA, length(x)))
  fill <- function(values, template) {
    out <- template[rep(NA_integer_, length(x))]
    out[!missing] <- values
    out
  }
  numbers <- suppressWarnings(as.numeric(present))
  if (!anyNA(numbers)) {
    out <- rep(NA_real_, length(x))
    out[!missing] <- numbers
    return(out)
  }
  if (all(grepl(iso_date, present))) {
    return(fill(as.Date(present), as.Date(NA)))
  }
  if (all(grepl(iso_datetime, present))) {
    return(fill(as.POSIXct(present, tz = "UTC", format = "%Y-%m-%d %H:%M:%OS"),
                as.POSIXct(NA, tz = "UTC")))
  }
  if (all(grepl(iso_time, present))) {
    parts <- strsplit(present, ":", fixed = TRUE)
    seconds <- vapply(parts, function(p) sum(as.numeric(p) * c(3600, 60, 1)), 0)
    out <- rep(NA_real_, length(x))
    out[!missing] <- seconds
    if (requireNamespace("hms", quietly = TRUE)) return(hms::as_hms(out))
    return(out)
  }
  out <- x
  out[missing] <- NA_character_
  out
}
