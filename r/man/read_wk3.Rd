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
A column of numbers is \code{double}, of labels \code{character}, of dates
\code{Date}, of datetimes \code{POSIXct} (in UTC, holding the wall-clock time
the worksheet shows), of times of day \code{hms} when the hms package is
installed and seconds (\code{double}) otherwise. Empty and NA cells are
\code{NA}; a column of no cell at all is \code{logical} \code{NA}. Labels are
read in code page 850. Logicals were written as 0 and 1, and come back as
numbers.

The cells are read from the grid as text, so a column of labels that all
read as numbers, or as ISO dates or times, comes back as that type, and a
label \code{"#N/A"} as \code{NA}.
}
\value{A data frame.}
\seealso{\code{\link{write_wk3}}}
\examples{
path <- write_wk3(iris, file.path(tempdir(), "iris"))
str(read_wk3(path))
}
