# What the tests share: a scratch directory, and the two independent readings
# of a worksheet (Gnumeric's ssconvert, and wk3export for the same table as CSV).

scratch_dir <- function(env = parent.frame()) {
  dir <- tempfile("kvlwk3db-")
  dir.create(dir)
  withr::defer(unlink(dir, recursive = TRUE), envir = env)
  dir
}

# The files in a directory, for checking that nothing else was left there.
files_in <- function(dir) sort(list.files(dir, all.files = TRUE, no.. = TRUE))

# What a test needs that the project does not build, as the C++ tests ask for
# it (tests/support/prerequisite.h): skipped with the reason when it is
# missing, failed when WK3_REQUIRE_ALL=1 says the run must test everything.
require_prerequisite <- function(present, what) {
  if (present) return(invisible())
  if (identical(Sys.getenv("WK3_REQUIRE_ALL"), "1")) stop(paste("missing prerequisite:", what))
  skip(paste("missing prerequisite:", what))
}

# Gnumeric's ssconvert, the independent reader.
skip_without_ssconvert <- function() {
  require_prerequisite(nzchar(Sys.which("ssconvert")), "ssconvert (Debian: gnumeric)")
}

# The cells as Gnumeric reads them, a character matrix ("" for no cell).
gnumeric_cells <- function(path) {
  skip_without_ssconvert()
  out <- tempfile(fileext = ".csv")
  on.exit(unlink(out))
  status <- system2("ssconvert", c("-I", "Gnumeric_lotus:lotus", shQuote(path), shQuote(out)),
                    stdout = FALSE, stderr = FALSE, env = c("LC_ALL=C.UTF-8", "LANG=C.UTF-8"))
  expect_equal(status, 0L)
  lines <- readLines(out, encoding = "UTF-8", warn = FALSE)
  if (!length(lines)) return(matrix(character(0), 0, 0))
  cells <- utils::read.csv(text = lines, header = FALSE, colClasses = "character",
                           na.strings = character(0), check.names = FALSE,
                           blank.lines.skip = FALSE, encoding = "UTF-8")
  as.matrix(cells)
}

# The tool the C API shares its bytes with, named by the test runner.
wk3export <- function() {
  tool <- Sys.getenv("WK3EXPORT")
  require_prerequisite(nzchar(tool) && file.exists(tool), "wk3export (WK3EXPORT names it)")
  tool
}

# wk3export's file for a CSV file: its bytes.
tool_bytes <- function(csv, dir) {
  out <- file.path(dir, "tool.WK3")
  status <- system2(wk3export(), c(shQuote(csv), shQuote(out)), stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  readBin(out, "raw", file.size(out))
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

