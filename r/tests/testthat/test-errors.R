# Every refusal: a kvlwk3db_error naming the column, the row and the remedy,
# and nothing written (an earlier file at the path kept as it was).

refusals <- list(
  list(what = "a name twice",
       x = function() data.frame(a = 1, A = 2),
       message = "column 2 \\(A\\): .*twice.*fix_names = TRUE", column = "A"),
  list(what = "a name too long",
       x = function() stats::setNames(data.frame(1), strrep("n", 41)),
       message = "column 1 \\(n+\\): .*longer than 40 bytes.*fix_names = TRUE", column = strrep("n", 41)),
  list(what = "a letter the code page lacks",
       x = function() data.frame(price = c("5", "\u20ac5")),
       message = "column 1 \\(price\\), row 2: .*U\\+20AC.*code_page = \"CP850//TRANSLIT\"",
       column = "price", row = 2),
  list(what = "a date no worksheet holds",
       x = function() data.frame(n = 1:3, day = as.Date(c("2000-01-01", "2000-01-02", "1850-06-01"))),
       message = "column 2 \\(day\\), row 3: the date 1850-06-01 is no day a worksheet holds",
       column = "day", row = 3),
  list(what = "a datetime no worksheet holds",
       x = function() data.frame(at = as.POSIXct(c("2024-01-01", "2100-01-01"), tz = "UTC")),
       message = "column 1 \\(at\\), row 2: .*no day a worksheet holds", column = "at", row = 2),
  list(what = "a time beyond a day",
       x = function() data.frame(n = 1:2, took = as.difftime(c(2, 25), units = "hours")),
       message = "column 2 \\(took\\), row 2: .*not within a day.*as.numeric", column = "took", row = 2),
  list(what = "an infinite number, which a worksheet would lose",
       x = function() data.frame(n = c(1, 2, -Inf)),
       message = "column 1 \\(n\\), row 3: -Inf has no number in a worksheet.*NA.*as.character",
       column = "n", row = 3),
  list(what = "a list column",
       x = function() { d <- data.frame(n = 1:2); d$l <- list(1, 2); d },
       message = "column 2 \\(l\\) is a list column", column = "l"),
  list(what = "more columns than a worksheet",
       x = function() as.data.frame(matrix(1, 1, 257)),
       message = "257 columns, and a worksheet holds 256"),
  list(what = "more rows than a worksheet",
       x = function() data.frame(n = seq_len(8192)),
       message = "8192 rows, and a worksheet holds 8191 below its names row: give split = TRUE",
       row = 8192),
  list(what = "a format for no column",
       x = function() data.frame(amount = 1), formats = c(amout = "fixed.2"),
       message = "formats names the column amout, which x does not have", column = "amout"),
  list(what = "a format for a text column",
       x = function() data.frame(name = "a"), formats = c(name = "fixed.2"),
       message = "column 1 \\(name\\) holds text, and the format fixed.2 cannot apply", column = "name"),
  list(what = "a date format for numbers",
       x = function() data.frame(n = 1), formats = c(n = "date"),
       message = "column 1 \\(n\\) holds numbers, and the format date cannot apply", column = "n"),
  list(what = "an unknown format",
       x = function() data.frame(n = 1), formats = c(n = "fixed.22x"),
       message = "column 1 \\(n\\) .*no display format is named fixed.22x", column = "n"),
  list(what = "an unknown code page",
       x = function() data.frame(n = 1), code_page = "CP-NONE-SUCH",
       message = "CP-NONE-SUCH")
)

for (case in refusals) {
  test_that(paste("refused:", case$what), {
    dir <- scratch_dir()
    path <- file.path(dir, "out.WK3")
    writeBin(as.raw(1:10), path) # an earlier file, which must stay
    args <- list(case$x(), path)
    if (!is.null(case$formats)) args$formats <- case$formats
    if (!is.null(case$code_page)) args$code_page <- case$code_page
    e <- tryCatch(do.call(write_wk3, args), error = identity)
    expect_s3_class(e, "kvlwk3db_error")
    expect_match(conditionMessage(e), case$message)
    if (!is.null(case$column)) expect_identical(e$column, case$column)
    if (!is.null(case$row)) expect_equal(e$row, case$row)
    expect_identical(file_bytes(path), as.raw(1:10))
    expect_identical(files_in(dir), "out.WK3")
  })
}

test_that("an output the engine refuses leaves nothing", {
  dir <- scratch_dir()
  e <- tryCatch(write_wk3(data.frame(n = 1), file.path(dir, "no", "such", "dir", "out")),
                error = identity)
  expect_s3_class(e, "kvlwk3db_error")
  expect_match(conditionMessage(e), "does not exist|no such|directory", ignore.case = TRUE)
  expect_identical(files_in(dir), character(0))
})

test_that("read_wk3() refuses what is no worksheet with a kvlwk3db_error", {
  dir <- scratch_dir()
  e <- tryCatch(read_wk3(file.path(dir, "missing.WK3")), error = identity)
  expect_s3_class(e, "kvlwk3db_error")
  writeLines("not a worksheet", file.path(dir, "text.WK3"))
  e <- tryCatch(read_wk3(file.path(dir, "text.WK3")), error = identity)
  expect_s3_class(e, "kvlwk3db_error")
  expect_match(conditionMessage(e), "text.WK3")
})

test_that("arguments of the wrong kind are refused before anything is written", {
  dir <- scratch_dir()
  path <- file.path(dir, "out")
  bad <- list(
    function() write_wk3(1:3, path),
    function() write_wk3(data.frame(n = 1), c(path, path)),
    function() write_wk3(data.frame(n = 1), path, col_names = NA),
    function() write_wk3(data.frame(n = 1), path, split = "yes"),
    function() write_wk3(data.frame(n = 1), path, formats = "fixed.2"),
    function() write_wk3(data.frame(), path)
  )
  for (k in seq_along(bad)) {
    expect_error(bad[[k]](), class = "kvlwk3db_error", info = k)
  }
  expect_error(write_wk3(data.frame(n = 1), path, na = "zero"))
  expect_identical(files_in(dir), character(0))
})
