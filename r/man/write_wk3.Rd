\name{write_wk3}
\alias{write_wk3}
\title{Write a data frame as a WK3 worksheet}
\description{
Writes a data frame (or a tibble) as a Lotus 1-2-3 Release 3 worksheet, a
\file{.WK3} file, through the kvlwk3write C library: the same bytes as
\command{wk3export} makes of the same table. Whole columns are handed to the
library; nothing is written at \code{path} unless the whole table is.
}
\usage{
write_wk3(x, path, col_names = TRUE, na = c("empty", "NA"), split = FALSE,
          code_page = "CP850", formats = NULL, row_names = NA,
          fix_names = FALSE)
}
\arguments{
\item{x}{a data frame or a tibble.}
\item{path}{the file to write; \file{.WK3} is added when the name has no
  extension.}
\item{col_names}{\code{TRUE}: the column names as the first row.}
\item{na}{\code{"empty"}: a missing number is no cell; \code{"NA"}: the
  worksheet's NA cell (as \command{wk3export --na}). Missing labels, dates
  and times are no cell either way.}
\item{split}{\code{TRUE}: a table longer than a worksheet (8191 rows below the
  names row, 8192 without it) is written as several files named as
  \command{wk3export --split} names them, \file{NAME.WK3},
  \file{NAME_2.WK3}, \dots, all of them or none, and the parts an earlier,
  longer run left after the last removed. \code{FALSE}: such a table is
  refused.}
\item{code_page}{the labels' code page: \code{"CP850"}, another name iconv
  knows, \code{"NAME//TRANSLIT"} to replace what it lacks, or \code{"none"}.}
\item{formats}{\code{NULL}, or a named character vector or list: a column's
  name to a display format word as \command{wk3export --format} takes it
  (\code{"fixed.2"}, \code{"percent"}, \code{"comma"}, \code{"dd/mm/yy"},
  \dots). A name that is no column, or a format that cannot apply to its
  column, is refused.}
\item{row_names}{\code{NA}: the row names as a first column when they are
  text (\code{mtcars}, \code{USArrests}), left out when they only number the
  rows; \code{TRUE} or \code{FALSE} force it. The column has the empty name,
  as \code{write.csv()} gives it.}
\item{fix_names}{\code{TRUE}: names the worksheet cannot hold are fixed as
  \command{wk3export --fix-names} fixes them (a name longer than 40 bytes in
  the code page cut, a repeated name, case and trailing blanks aside, given
  \code{_2}, \code{_3}, \dots); \code{FALSE}: such a name is refused.}
}
\details{
Each column becomes cells by its type:
\tabular{ll}{
  \code{double}, \code{integer} \tab numbers; \code{Inf} and \code{-Inf},
    which a worksheet would lose, are refused\cr
  \code{logical} \tab numbers 0 and 1 (as the Python module writes them)\cr
  \code{character}, \code{factor} \tab labels (a factor's levels); an empty
    string is no cell, as the engine leaves out an empty label\cr
  \code{Date} \tab dates\cr
  \code{POSIXct}, \code{POSIXlt} \tab datetimes, the instant in UTC whatever
    zone the column is shown in (a worksheet has no zones; \code{wk3export}
    converts an offset to UTC and the Python module a zone-aware value the
    same way); give \code{tz = "UTC"} to values meant as wall-clock times\cr
  \code{difftime}, \code{hms} \tab times of day; a time outside a day is
    refused\cr
  anything else atomic \tab labels, \code{as.character()}\cr
  \code{NA} of any type \tab no cell (\code{na = "NA"}: the NA cell for
    numbers); \code{NA_character_} is never the text \code{"NA"}\cr
}
Dates and datetimes lie between 1900-01-01 and 2099-12-31.

Every refusal is an error of class \code{kvlwk3db_error}, raised before
anything is at \code{path} (an earlier file there is kept), whose message
names the column, the row and what to do; its fields \code{column},
\code{row}, \code{status} (the C API's status) and \code{engine_status} say
the same to a program. An interrupt during the write leaves nothing at
\code{path}; one that comes while the file is being put in place takes
effect after it, the file complete.
}
\value{The file's path, or with \code{split = TRUE} the parts' paths,
  invisibly.}
\seealso{\code{\link{read_wk3}}}
\examples{
path <- write_wk3(airquality, file.path(tempdir(), "airquality"))
head(read_wk3(path))
try(write_wk3(data.frame(a = 1, A = 2), file.path(tempdir(), "twice")))
}
