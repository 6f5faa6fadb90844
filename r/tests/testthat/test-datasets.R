# R's own data sets: the same bytes as write.csv() and wk3export, and every
# cell back through Gnumeric and read_wk3().

datasets <- c("airquality", "iris", "mtcars", "ToothGrowth", "esoph")

# The table as written: row names first where they mean something, factors as
# their labels, everything else as it is.
as_written <- function(d) {
  d <- lapply(if (is.character(.row_names_info(d, type = 0L))) cbind(row.names(d), d) else d,
              function(x) if (is.factor(x)) as.character(x) else x)
  as.data.frame(d, stringsAsFactors = FALSE)
}

for (name in datasets) {
  test_that(paste(name, "gives wk3export's bytes for write.csv() of it"), {
    dir <- scratch_dir()
    d <- get(name, "package:datasets")
    csv <- file.path(dir, "in.csv")
    utils::write.csv(d, csv, row.names = is.character(.row_names_info(d, type = 0L)))
    written <- write_wk3(d, file.path(dir, "out"))
    expect_equal(written, file.path(dir, "out.WK3"))
    expect_identical(file_bytes(written), tool_bytes(csv, dir))
  })

  test_that(paste(name, "reads back cell for cell through Gnumeric and read_wk3()"), {
    dir <- scratch_dir()
    d <- get(name, "package:datasets")
    path <- write_wk3(d, file.path(dir, name))
    expected <- as_written(d)

    back <- read_wk3(path)
    expect_equal(nrow(back), nrow(d))
    expect_equal(unname(names(back)), c(if (ncol(expected) > ncol(d)) "", names(d)))
    for (j in seq_along(expected)) {
      expect_equal(back[[j]], if (is.character(expected[[j]])) expected[[j]] else as.double(expected[[j]]),
                   info = paste(name, "column", j))
    }

    cells <- gnumeric_cells(path)
    expect_equal(dim(cells), c(nrow(d) + 1L, ncol(expected)))
    expect_equal(unname(cells[1L, ]), c(if (ncol(expected) > ncol(d)) "", names(d)))
    for (j in seq_along(expected)) {
      shown <- cells[-1L, j]
      if (is.character(expected[[j]])) {
        expect_equal(unname(shown), expected[[j]], info = paste(name, "column", j))
      } else {
        want <- as.double(expected[[j]])
        expect_equal(shown == "", is.na(want), info = paste(name, "column", j))
        expect_equal(as.numeric(shown[shown != ""]), want[!is.na(want)],
                     tolerance = 1e-14, info = paste(name, "column", j))
      }
    }
  })
}
