# Tables longer than a worksheet: parts named as wk3export --split names them,
# all of them or none.

long_frame <- function(rows) {
  data.frame(n = seq_len(rows), label = sprintf("row %d", seq_len(rows)),
             day = as.Date("2000-01-01") + seq_len(rows) %% 3000, stringsAsFactors = FALSE)
}

test_that("split = TRUE writes the rows a worksheet at a time, as wk3export --split does", {
  dir <- scratch_dir()
  x <- long_frame(20000)
  paths <- write_wk3(x, file.path(dir, "long"), split = TRUE)
  expect_equal(basename(paths), c("long.WK3", "long_2.WK3", "long_3.WK3"))
  back <- do.call(rbind, lapply(paths, read_wk3))
  expect_equal(back$n, as.double(x$n))
  expect_identical(back$label, x$label)
  expect_identical(back$day, x$day)
  cells <- gnumeric_cells(paths[[3]])
  expect_equal(nrow(cells), 20000 - 2 * 8191 + 1)
  expect_equal(unname(cells[2L, 1:2]), c("16383", "row 16383"))

  csv <- file.path(dir, "long.csv")
  utils::write.csv(x, csv, row.names = FALSE)
  tool <- file.path(dir, "tool")
  dir.create(tool)
  status <- system2(wk3export(), c("--split", shQuote(csv), shQuote(file.path(tool, "long.WK3"))),
                    stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  for (p in paths) expect_identical(file_bytes(p), file_bytes(file.path(tool, basename(p))))
})

test_that("a shorter run removes the parts a longer one left, and a refused one writes none", {
  dir <- scratch_dir()
  write_wk3(long_frame(20000), file.path(dir, "t"), split = TRUE)
  paths <- write_wk3(long_frame(9000), file.path(dir, "t"), split = TRUE)
  expect_equal(basename(paths), c("t.WK3", "t_2.WK3"))
  expect_identical(files_in(dir), c("t.WK3", "t_2.WK3"))
  before <- lapply(file.path(dir, files_in(dir)), file_bytes)

  bad <- long_frame(20000)
  bad$label[[19000]] <- "\u20ac"
  e <- tryCatch(write_wk3(bad, file.path(dir, "t"), split = TRUE), error = identity)
  expect_s3_class(e, "kvlwk3db_error")
  expect_equal(e$row, 19000)
  expect_identical(e$column, "label")
  expect_identical(files_in(dir), c("t.WK3", "t_2.WK3"))
  expect_identical(lapply(file.path(dir, files_in(dir)), file_bytes), before)
})

test_that("split = TRUE on a table that fits writes one file", {
  dir <- scratch_dir()
  paths <- write_wk3(long_frame(10), file.path(dir, "short.wk3"), split = TRUE)
  expect_equal(basename(paths), "short.wk3")
  expect_identical(files_in(dir), "short.wk3")
})
