# Column names the worksheet cannot hold made into names it can, as
# wk3export --fix-names makes them: a name longer than a worksheet's name (in
# the code page's bytes) is cut on a character's boundary; a repeated name
# (case and trailing blanks aside) gets _2, _3, ..., the first number no other
# name has, cut further so that the number fits.
name_bytes <- 40L

encoded_size <- function(x, code_page) {
  page <- if (identical(toupper(code_page), "NONE")) "UTF-8" else code_page
  bytes <- iconv(x, "UTF-8", page, toRaw = TRUE)[[1L]]
  if (is.null(bytes)) return(nchar(x, type = "bytes"))
  length(bytes)
}

name_key <- function(x) {
  chartr(paste(letters, collapse = ""), paste(LETTERS, collapse = ""), sub(" +$", "", x))
}

cut_name <- function(name, suffix, code_page) {
  chars <- strsplit(name, "", useBytes = FALSE)[[1L]]
  keep <- length(chars)
  while (keep > 0L &&
         encoded_size(paste0(paste(chars[seq_len(keep)], collapse = ""), suffix), code_page) > name_bytes) {
    keep <- keep - 1L
  }
  paste0(paste(chars[seq_len(keep)], collapse = ""), suffix)
}

fix_column_names <- function(names, code_page) {
  for (j in seq_along(names)) {
    if (encoded_size(names[[j]], code_page) > name_bytes) {
      names[[j]] <- cut_name(names[[j]], "", code_page)
    }
  }
  keys <- name_key(names)
  repeat_at <- duplicated(keys)
  taken <- unique(keys)
  for (j in which(repeat_at)) {
    base <- sub(" +$", "", names[[j]])
    n <- 2L
    repeat {
      candidate <- cut_name(base, paste0("_", n), code_page)
      key <- name_key(candidate)
      if (!key %in% taken) {
        names[[j]] <- candidate
        taken <- c(taken, key)
        break
      }
      n <- n + 1L
    }
  }
  names
}
