\name{kvlwk3db-package}
\alias{kvlwk3db-package}
\alias{kvlwk3db}
\alias{kvlwk3db_error}
\docType{package}
\title{WK3 worksheets from data frames}
\description{
\code{\link{write_wk3}} writes a data frame as a Lotus 1-2-3 Release 3
worksheet through the kvlwk3write C library; \code{\link{read_wk3}} reads one
back. Errors are conditions of class \code{kvlwk3db_error}.
}
\details{
The package is built against the installed C library, found through its
pkg-config file: \preformatted{PKG_CONFIG_PATH=DIR/lib/pkgconfig R CMD INSTALL r}
}
