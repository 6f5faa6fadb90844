# An interrupt (Ctrl-C) during a write leaves nothing at the path. Another R
# process writes a full sheet of labels and is sent SIGINT at moments spread
# over the write; whatever the moment, the path holds nothing or the whole
# file, and nothing else is left beside it.

test_that("an interrupt during a write leaves nothing at the path", {
  skip_on_os("windows")
  require_prerequisite(requireNamespace("processx", quietly = TRUE),
                       "processx (Debian: r-cran-processx)")
  dir <- scratch_dir()
  child <- file.path(dir, "child.R")
  frame <- c(
    "column <- sprintf('cell %d', seq_len(8191))",
    "x <- structure(rep(list(column), 256), names = sprintf('V%d', 1:256),",
    "               class = 'data.frame', row.names = c(NA, -8191L))")
  eval(parse(text = frame))
  whole <- file_bytes(write_wk3(x, file.path(dir, "whole.WK3")))
  writeLines(c(
    "library(kvlwk3db)",
    "args <- commandArgs(TRUE)",
    frame,
    "writeLines('ready', file.path(args[[2]], 'ready'))",
    "outcome <- tryCatch({ write_wk3(x, args[[1]]); 'written' }, interrupt = function(e) 'interrupted')",
    "writeLines(outcome, file.path(args[[2]], 'done'))"
  ), child)
  rscript <- file.path(R.home("bin"), "Rscript")
  libs <- paste(.libPaths(), collapse = .Platform$path.sep)
  delays <- c(0, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5)
  outcomes <- character(0)
  for (k in seq_along(delays)) {
    target <- file.path(dir, k, "target")
    markers <- file.path(dir, k, "markers")
    dir.create(target, recursive = TRUE)
    dir.create(markers)
    out <- file.path(target, "out.WK3")
    p <- processx::process$new(rscript, c(child, out, markers),
                               env = c("current", R_LIBS = libs), stdout = NULL, stderr = NULL)
    deadline <- Sys.time() + 60
    while (!file.exists(file.path(markers, "ready")) && p$is_alive() && Sys.time() < deadline) {
      Sys.sleep(0.005)
    }
    expect_true(file.exists(file.path(markers, "ready")), info = k)
    Sys.sleep(delays[[k]])
    p$interrupt()
    p$wait(60000)
    if (p$is_alive()) p$kill()
    done <- file.path(markers, "done")
    outcome <- if (file.exists(done)) readLines(done) else "ended"
    outcomes <- c(outcomes, outcome)
    if (identical(outcome, "written")) {
      expect_identical(files_in(target), "out.WK3", info = k)
      expect_identical(file_bytes(out), whole, info = k)
    } else {
      expect_identical(files_in(target), character(0), info = paste(k, outcome))
    }
  }
  # The test means something only if some interrupt fell inside a write.
  expect_true("interrupted" %in% outcomes, info = paste(outcomes, collapse = ", "))
})
