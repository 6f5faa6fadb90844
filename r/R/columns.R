# A data frame's columns as the native writer takes them: a kind (numbered
# as src/write.c numbers them) and a plain vector of values.
kind_codes <- c(number = 0L, text = 1L, date = 2L, time = 3L, datetime = 4L)

# The display format each kind gets unless one is given, as the Python
# module gives them.
default_formats <- c(number = NA_character_, text = NA_character_,
                     date = "date", time = "time", datetime = "datetime")

seconds_per_day <- 86400

# A datetime as the instant it is, in UTC, whatever zone it is shown in: the
# project's one rule for a value that carries a zone (wk3export converts an
# offset to UTC, the Python module a zone-aware value); a worksheet has none.
utc_seconds <- function(x) as.numeric(unclass(x))

# One column: list(kind, values), or a kvlwk3db_error naming it.
column_values <- function(x, index, name) {
  where <- column_label(index, name)
  if (is.list(x) && !is.data.frame(x)) {
    wk3_stop(sprintf("%s is a list column: a worksheet cell holds one value; flatten it or leave it out",
                     where), column = name)
  }
  if (is.data.frame(x) || is.matrix(x)) {
    wk3_stop(sprintf("%s holds a data frame or a matrix: give its columns as columns of their own",
                     where), column = name)
  }
  if (inherits(x, "POSIXt")) {
    return(list(kind = "datetime", values = utc_seconds(as.POSIXct(x))))
  }
  if (inherits(x, "Date")) {
    return(list(kind = "date", values = floor(as.double(unclass(x)))))
  }
  if (inherits(x, "difftime")) {
    seconds <- as.double(x, units = "secs")
    outside <- which(!is.na(seconds) & (seconds < 0 | seconds >= seconds_per_day))
    if (length(outside)) {
      r <- outside[[1L]]
      wk3_stop(sprintf(paste0("%s, row %d: the time %s is not within a day (0 to 24 hours), ",
                              "and a worksheet's times are times of day: give it as numbers ",
                              "(as.numeric(x, units = \"hours\")) or keep it within a day"),
                       where, r, format(x[r])), column = name, row = r)
    }
    return(list(kind = "time", values = seconds))
  }
  if (is.factor(x)) {
    return(list(kind = "text", values = enc2utf8(as.character(x))))
  }
  if (is.logical(x) || is.integer(x) || (is.double(x) && !is.object(x))) {
    values <- as.double(x)
    infinite <- which(is.infinite(values))
    if (length(infinite)) {
      r <- infinite[[1L]]
      wk3_stop(sprintf(paste0("%s, row %d: %s has no number in a worksheet (it would be lost): ",
                              "give it as NA, or write the column as text (as.character())"),
                       where, r, format(values[[r]])), column = name, row = r)
    }
    return(list(kind = "number", values = values))
  }
  if (is.complex(x) || is.raw(x)) {
    wk3_stop(sprintf("%s is %s: a worksheet holds numbers, text, dates and times; convert it (as.character())",
                     where, typeof(x)), column = name)
  }
  list(kind = "text", values = enc2utf8(as.character(x)))
}
