# Usage: Rscript bench/r_write.R CSV WK3EXPORT WORK_DIR RUNS
# The seconds of write_wk3(x) and of write.csv(x) + wk3export, each run in turn.
library(kvlwk3db)
args <- commandArgs(TRUE)
csv <- args[[1]]
tool <- args[[2]]
work <- args[[3]]
runs <- as.integer(args[[4]])

x <- utils::read.csv(csv)
stopifnot(ncol(x) == 256, nrow(x) == 8191, all(vapply(x, is.double, TRUE)))
package <- numeric(runs)
road <- numeric(runs)
for (k in seq_len(runs)) {
  package[[k]] <- system.time(write_wk3(x, file.path(work, "package.WK3")))[["elapsed"]]
  road[[k]] <- system.time({
    utils::write.csv(x, file.path(work, "road.csv"), row.names = FALSE)
    status <- system2(tool, c("--quiet", file.path(work, "road.csv"), file.path(work, "road.WK3")))
    stopifnot(status == 0)
  })[["elapsed"]]
}
cat(sprintf("write_wk3:              %s s (median %.3f)\n", paste(sprintf("%.3f", package), collapse = " "),
            stats::median(package)))
cat(sprintf("write.csv + wk3export:  %s s (median %.3f)\n", paste(sprintf("%.3f", road), collapse = " "),
            stats::median(road)))
cat(sprintf("write_wk3 is %.1fx faster\n", stats::median(road) / stats::median(package)))
same <- identical(readBin(file.path(work, "package.WK3"), "raw", 5e7),
                  readBin(file.path(work, "road.WK3"), "raw", 5e7))
cat(if (same) "the two files are the same bytes\n" else "the two files differ\n")
