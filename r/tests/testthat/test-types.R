# Every type a column may have, with missing values, as Gnumeric and
# read_wk3() see it.

every_type <- function() {
  data.frame(
    number = c(1.5, NA, -2.25e10),
    integer = c(1L, NA, 42L),
    logical = c(TRUE, NA, FALSE),
    character = c("Z\u00fcrich", NA, "NA"),
    factor = factor(c("low", NA, "high"), levels = c("low", "high")),
    date = as.Date(c("2024-02-29", NA, "1900-01-01")),
    datetime = as.POSIXct(c("2024-05-07 17:42:00", NA, "2099-12-31 23:59:59"), tz = "UTC"),
    time = as.difftime(c(3600, NA, 86399.5), units = "secs"),
    stringsAsFactors = FALSE
  )
}

test_that("every type is written as its cell, and a missing value as no cell", {
  dir <- scratch_dir()
  path <- write_wk3(every_type(), file.path(dir, "types"))
  cells <- gnumeric_cells(path)
  expect_equal(unname(cells[1L, ]), names(every_type()))
  expect_equal(unname(cells[2L, ]), c("1.5", "1", "1", "Z\u00fcrich", "low", "2024/02/29",
                                      "2024/05/07 17:42:00", "1960/01/01 01:00:00"))
  expect_equal(unname(cells[3L, ]), rep("", 8L))
  expect_equal(unname(cells[4L, ]), c("-22500000000", "42", "0", "NA", "high", "1900/01/01",
                                      "2099/12/31 23:59:59", "1960/01/01 23:59:59.500"))
})

test_that("read_wk3() gives each column its type back", {
  dir <- scratch_dir()
  x <- every_type()
  back <- read_wk3(write_wk3(x, file.path(dir, "types")))
  expect_equal(back$number, x$number)
  expect_equal(back$integer, as.double(x$integer))
  expect_equal(back$logical, c(1, NA, 0))
  expect_identical(back$character, x$character)
  expect_identical(back$factor, as.character(x$factor))
  expect_identical(back$date, x$date)
  expect_equal(as.numeric(back$datetime), as.numeric(x$datetime))
  expect_s3_class(back$datetime, "POSIXct")
  expect_equal(as.numeric(back$time), c(3600, NA, 86399.5))
  if (requireNamespace("hms", quietly = TRUE)) expect_s3_class(back$time, "hms")
})

test_that("a missing label is no cell, never the text NA; na = \"NA\" gives missing numbers the NA cell", {
  dir <- scratch_dir()
  x <- data.frame(n = c(NA, 1), s = c(NA, "NA"), stringsAsFactors = FALSE)
  cells <- gnumeric_cells(write_wk3(x, file.path(dir, "empty")))
  expect_equal(unname(cells[2L, ]), c("", ""))
  expect_equal(unname(cells[3L, ]), c("1", "NA"))
  cells <- gnumeric_cells(write_wk3(x, file.path(dir, "na"), na = "NA"))
  expect_equal(unname(cells[2L, ]), c("#N/A", ""))
  back <- read_wk3(file.path(dir, "na.WK3"))
  expect_identical(back$s, c(NA, "NA"))
  expect_identical(back$n, c(NA, 1))
})

test_that("a datetime is written as its instant in UTC, whatever zone it is shown in", {
  dir <- scratch_dir()
  moment <- as.POSIXct("2024-05-07 15:42:00", tz = "UTC")
  x <- data.frame(utc = moment, berlin = moment, tokyo = moment)
  attr(x$berlin, "tzone") <- "Europe/Berlin"
  attr(x$tokyo, "tzone") <- "Asia/Tokyo"
  cells <- gnumeric_cells(write_wk3(x, file.path(dir, "zones")))
  expect_equal(unname(cells[2L, ]), rep("2024/05/07 15:42:00", 3L))
  # As wk3export reads the same instants written with their offsets.
  csv <- file.path(dir, "zones.csv")
  writeLines(c("utc,berlin,tokyo",
               "2024-05-07T15:42:00Z,2024-05-07T17:42:00+02:00,2024-05-08T00:42:00+09:00"), csv)
  expect_identical(file_bytes(file.path(dir, "zones.WK3")), tool_bytes(csv, dir))
})

test_that("a datetime without a zone of its own is the session's time, in UTC", {
  dir <- scratch_dir()
  withr::local_envvar(TZ = "Asia/Tokyo")
  x <- data.frame(at = as.POSIXct("2024-05-07 23:42:00"))
  expect_identical(attr(x$at, "tzone"), "")
  cells <- gnumeric_cells(write_wk3(x, file.path(dir, "local")))
  expect_equal(unname(cells[2L, 1L]), "2024/05/07 14:42:00")
})

test_that("a tibble is written as the data frame it is", {
  require_prerequisite(requireNamespace("tibble", quietly = TRUE), "tibble (Debian: r-cran-tibble)")
  dir <- scratch_dir()
  x <- every_type()
  a <- write_wk3(x, file.path(dir, "frame"))
  b <- write_wk3(tibble::as_tibble(x), file.path(dir, "tibble"))
  expect_identical(file_bytes(a), file_bytes(b))
})

test_that("hms times are times of day", {
  skip_if_not_installed("hms")
  dir <- scratch_dir()
  x <- data.frame(t = hms::hms(seconds = c(0, 45), minutes = c(30, 0), hours = c(8, 23)))
  cells <- gnumeric_cells(write_wk3(x, file.path(dir, "hms")))
  expect_equal(unname(cells[-1L, 1L]), c("1960/01/01 08:30:00", "1960/01/01 23:00:45"))
})

test_that("row names are written when they mean something, or when asked", {
  dir <- scratch_dir()
  cases <- list(
    list(x = mtcars[1:2, 1:2], row_names = NA, first = c("", "Mazda RX4", "Mazda RX4 Wag")),
    list(x = mtcars[1:2, 1:2], row_names = FALSE, first = c("mpg", "21", "21")),
    list(x = airquality[1:2, 1:2], row_names = NA, first = c("Ozone", "41", "36")),
    list(x = airquality[3:4, 1:2], row_names = NA, first = c("Ozone", "12", "18")),
    list(x = airquality[3:4, 1:2], row_names = TRUE, first = c("", "3", "4"))
  )
  for (k in seq_along(cases)) {
    case <- cases[[k]]
    cells <- gnumeric_cells(write_wk3(case$x, file.path(dir, paste0("r", k)),
                                      row_names = case$row_names))
    expect_equal(unname(cells[, 1L]), case$first, info = k)
  }
})

test_that("col_names = FALSE leaves the names row out, and read_wk3(col_names = FALSE) names the columns", {
  dir <- scratch_dir()
  path <- write_wk3(data.frame(a = 1:2, b = c("x", "y")), file.path(dir, "bare"), col_names = FALSE)
  cells <- gnumeric_cells(path)
  expect_equal(unname(cells[1L, ]), c("1", "x"))
  back <- read_wk3(path, col_names = FALSE)
  expect_equal(names(back), c("X1", "X2"))
  expect_equal(back$X1, c(1, 2))
})

test_that("formats are the words of wk3export --format, with its bytes", {
  dir <- scratch_dir()
  x <- data.frame(price = c(1.5, 2), share = c(0.25, 0.5), day = as.Date(c("2024-01-31", "2024-12-01")))
  path <- write_wk3(x, file.path(dir, "formats"),
                    formats = list(price = "fixed.2", share = "percent", day = "dd/mm/yy"))
  csv <- file.path(dir, "formats.csv")
  utils::write.csv(x, csv, row.names = FALSE)
  status <- system2(wk3export(), c("--format", "price=fixed.2", "--format", "share=percent",
                                   "--format", "day=dd/mm/yy", shQuote(csv),
                                   shQuote(file.path(dir, "tool.WK3"))),
                    stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  expect_identical(file_bytes(path), file_bytes(file.path(dir, "tool.WK3")))
  # The formats are in the file: without them the bytes differ.
  expect_false(identical(file_bytes(path), file_bytes(write_wk3(x, file.path(dir, "plain")))))
  back <- read_wk3(path)
  expect_equal(back$price, c(1.5, 2))
  expect_identical(back$day, x$day)
  expect_equal(unname(gnumeric_cells(path)[2L, ]), c("1.5", "0.25", "2024/01/31"))
})

test_that("fix_names = TRUE fixes the names as wk3export --fix-names does", {
  dir <- scratch_dir()
  long <- strrep("\u00e9", 45)
  x <- data.frame(1, 2, 3, 4)
  names(x) <- c("a", "A", long, "a ")
  csv <- file.path(dir, "names.csv")
  utils::write.csv(x, csv, row.names = FALSE)
  status <- system2(wk3export(), c("--fix-names", shQuote(csv), shQuote(file.path(dir, "tool.WK3"))),
                    stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  path <- write_wk3(x, file.path(dir, "names"), fix_names = TRUE)
  expect_identical(file_bytes(path), file_bytes(file.path(dir, "tool.WK3")))
  expect_equal(names(read_wk3(path)), c("a", "A_2", strrep("\u00e9", 40), "a_3"))
})

test_that("read_wk3() types each column by its cells' kinds, not by how they read", {
  dir <- scratch_dir()
  x <- data.frame(digits = c("12", "007"), na_text = c("#N/A", "x"), iso = c("2024-01-01", "08:30:00"),
                  at = as.POSIXct(c("2024-01-01 00:00:00", "2024-01-01 06:30:00"), tz = "UTC"),
                  stringsAsFactors = FALSE)
  back <- read_wk3(write_wk3(x, file.path(dir, "kinds")))
  expect_identical(back$digits, x$digits)
  expect_identical(back$na_text, x$na_text)
  expect_identical(back$iso, x$iso)
  # A datetime at midnight is still a datetime beside the others.
  expect_s3_class(back$at, "POSIXct")
  expect_equal(as.numeric(back$at), as.numeric(x$at))
})

test_that("a column of numbers and labels reads back as text", {
  skip_without_ssconvert()
  dir <- scratch_dir()
  # A worksheet whose column holds both kinds: only another writer makes one,
  # so the tool writes the CSV's text column and the numbers beside it.
  csv <- file.path(dir, "mixed.csv")
  writeLines(c("a,b", "1,x", "2.5,y"), csv)
  status <- system2(wk3export(), c(shQuote(csv), shQuote(file.path(dir, "mixed.WK3"))),
                    stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  back <- read_wk3(file.path(dir, "mixed.WK3"), col_names = FALSE)
  expect_identical(back$X1, c("a", "1", "2.5"))
  expect_identical(back$X2, c("b", "x", "y"))
})

test_that("the remedy a refused letter names works: code_page = \"CP850//TRANSLIT\"", {
  dir <- scratch_dir()
  x <- data.frame(price = c("\u20ac5", "\u00e95"))
  e <- tryCatch(write_wk3(x, file.path(dir, "refused")), error = identity)
  expect_match(conditionMessage(e), "code_page = \"CP850//TRANSLIT\"", fixed = TRUE)
  path <- write_wk3(x, file.path(dir, "replaced"), code_page = "CP850//TRANSLIT")
  expect_identical(read_wk3(path)$price, c("EUR5", "\u00e95"))
  expect_equal(unname(gnumeric_cells(path)[-1L, 1L]), c("EUR5", "\u00e95"))
})
