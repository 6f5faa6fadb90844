# The files a table is written to, as wk3export names them: NAME.WK3 (".WK3"
# added when the name has no extension), then NAME_2.WK3, NAME_3.WK3, ...
part_paths <- function(path, k) {
  slash <- max(c(0L, gregexpr("[/\\\\]", path)[[1L]]))
  dots <- gregexpr(".", path, fixed = TRUE)[[1L]]
  dot <- if (dots[[1L]] > 0L) max(dots) else 0L
  stem <- path
  extension <- ".WK3"
  if (dot > slash + 1L) {
    stem <- substr(path, 1L, dot - 1L)
    extension <- substr(path, dot, nchar(path))
  }
  ifelse(k == 1L, paste0(stem, extension), paste0(stem, "_", k, extension))
}

# A table longer than a worksheet as parts, all of them or none: each part is
# written beside its place under a name of its own, and only when every part
# is complete are they moved into place, with the parts an earlier, longer run
# left after the last removed.
write_parts <- function(path, values, codes, names, column_formats, options, per_sheet, call) {
  if (toupper(sub("^.*(\\.[^./\\\\]*)$", "\\1", part_paths(path, 1L))) != ".WK3") {
    wk3_stop(sprintf("the output %s has another extension than WK3: split = TRUE writes WK3 files only",
                     path), call = call)
  }
  rows <- length(values[[1L]])
  count <- ceiling(rows / per_sheet)
  targets <- part_paths(path, seq_len(count))
  scratch <- file.path(dirname(targets),
                       sprintf(".%s.kvlwk3db-%d-%s.WK3", basename(targets), Sys.getpid(),
                               paste(sample(c(letters, 0:9), 8L, TRUE), collapse = "")))
  done <- FALSE
  on.exit(if (!done) unlink(scratch), add = TRUE)
  for (k in seq_len(count)) {
    span <- ((k - 1L) * per_sheet + 1L):min(rows, k * per_sheet)
    part <- lapply(values, function(v) v[span])
    tryCatch(write_part(scratch[[k]], part, codes, names, column_formats, options,
                        (k - 1L) * per_sheet, call),
             kvlwk3db_error = function(e) {
               e$message <- paste0(e$message, sprintf(" (part %d of %d; no part is written)", k, count))
               stop(e)
             })
  }
  stale <- character(0)
  k <- count + 1L
  repeat {
    p <- part_paths(path, k)
    if (!file.exists(p) || dir.exists(p)) break
    stale <- c(stale, p)
    k <- k + 1L
  }
  moved <- file.rename(scratch, targets)
  if (!all(moved)) {
    wk3_stop(sprintf("%s could not be put in place: %d of %d parts are written",
                     targets[[which(!moved)[[1L]]]], sum(moved), count), call = call)
  }
  done <- TRUE
  unlink(stale)
  targets
}
