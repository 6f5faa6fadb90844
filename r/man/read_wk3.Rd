\name{read_wk3}
\alias{read_wk3}
\title{Read a WK3 worksheet as a data frame}
\description{
Reads the cells of a \file{.WK3} file, as \command{wk3dump --cells} shows
them, into a data frame: a column per worksheet column, typed by what its
cells hold.
}
\usage{
read_wk3(path, col_names = TRUE)
}
\arguments{
\item{path}{a WK3 file.}
\item{col_names}{\code{TRUE}: the first row holds the column names;
  \code{FALSE}: it is data, and the columns are named \code{X1}, \code{X2},
  \dots}
}
\details{
The cells come from the C library's typed read, each with its kind. A
column whose cells are all numbers is \code{double}; labels,
\code{character}; dates, \code{Date}; datetimes (a datetime at midnight
among them reads as a date), \code{POSIXct} in UTC, holding the wall-clock
time the worksheet shows; times of day, \code{hms} when the hms package is
installed and seconds (\code{double}) otherwise. A column of several kinds
(with \code{col_names = FALSE}, the names row among them) is
\code{character}, each cell as \command{wk3dump --cells} shows it. Empty and
NA cells are \code{NA}; a column with no cell at all is \code{logical}
\code{NA}. Labels are read in code page 850. Logicals were written as 0 and
1, and come back as numbers.
}
\value{A data frame.}
\seealso{\code{\link{write_wk3}}}
\examples{
path <- write_wk3(iris, file.path(tempdir(), "iris"))
str(read_wk3(path))
}
